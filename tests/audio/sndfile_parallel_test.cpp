// FLAC, WAV and Ogg Vorbis songs decoded in parts on several threads: the
// samples are bit for bit those one reader reads from the start, wherever the
// parts begin; files that cannot be split, or that break in the middle, are
// decoded in one piece and say what one reader says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "audio/decode_to_clip.h"
#include "audio/sndfile_reader.h"
#include "platform/files.h"
#include "platform/worker_pool.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

// A sweep over noise with a pulse, `frames` sample frames at `rate`, encoded by `encode`
// (a command reading IN and writing OUT).
std::string MakeSong(const test::TempFolder& folder, const std::string& name, int rate, int channels, long frames,
                     const std::string& encode) {
  const auto wav = (folder / (name + ".source.wav")).string();
  const auto out = (folder / name).string();
  const std::string seconds = std::to_string(frames / rate + 1);
  std::string command = "sox -R -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" + wav +
                        "' synth " + seconds + " sine 330-990 synth " + seconds + " pinknoise mix synth " + seconds +
                        " square amod 2 vol 0.6 trim 0 " + std::to_string(frames) + "s && ";
  std::string step = encode;
  step.replace(step.find("IN"), 2, "'" + wav + "'");
  step.replace(step.find("OUT"), 3, "'" + out + "'");
  command += step;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return out;
}

std::unique_ptr<SndfileReader> Open(const std::string& path) {
  std::string error;
  auto reader = SndfileReader::Open(path, &error);
  EXPECT_TRUE(reader) << error;
  return reader;
}

// The file as one reader reads it, at its own rate.
std::shared_ptr<platform::AudioClip> Sequential(const std::string& path, std::string* error) {
  auto reader = SndfileReader::Open(path, error);
  return reader ? DecodeReaderToClip(*reader, "whole", error) : nullptr;
}

size_t Differing(const platform::AudioClip& a, const platform::AudioClip& b) {
  const auto x = a.Samples(), y = b.Samples();
  if (x.size() != y.size()) return std::max(x.size(), y.size());
  size_t differing = 0;
  for (size_t i = 0; i < x.size(); ++i) differing += std::memcmp(&x[i], &y[i], sizeof(float)) != 0;
  return differing;
}

TEST(SndfileParallelTest, PartsStartingAnywhereGiveTheSamplesOneReaderReads) {
  test::TempFolder folder;
  platform::WorkerPool pool(3);
  // FLAC's encoder writes blocks of 4096 frames: 400 of them split in 2, 4 or 8
  // parts at block boundaries, in 7 or 13 within blocks.
  const long blocks = 4096L * 400;
  struct Case {
    const char* name;
    int rate, channels;
    long frames;
    const char* encode;
  };
  const Case cases[] = {
      {"stereo.flac", 44100, 2, blocks, "flac -s -f IN -o OUT"},
      {"mono_32k.flac", 32000, 1, blocks, "flac -s -f -8 IN -o OUT"},
      {"stereo_48k_24bit.flac", 48000, 2, 48000L * 31 + 17, "sox IN -b 24 OUT"},
      {"stereo.wav", 44100, 2, 44100L * 20 + 5, "sox IN OUT"},
      {"float_mono_48k.wav", 48000, 1, 48000L * 20, "sox IN -e floating-point -b 32 OUT"},
      {"stereo_q6.ogg", 44100, 2, 44100L * 40 + 333, "oggenc -Q -q 6 IN -o OUT"},
      {"mono_low.ogg", 32000, 1, 32000L * 30, "oggenc -Q -q 0 IN -o OUT"},
      {"stereo_48k.ogg", 48000, 2, 48000L * 25, "oggenc -Q IN -o OUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeSong(folder, c.name, c.rate, c.channels, c.frames, c.encode);
    std::string error;
    const auto whole = Sequential(path, &error);
    ASSERT_TRUE(whole) << error;
    for (const int parts : {2, 4, 7, 8, 13}) {
      SCOPED_TRACE(parts);
      auto reader = Open(path);
      ASSERT_TRUE(reader);
      ASSERT_TRUE(reader->seeksExactly());
      // What each part says it has written, by part start: the furthest end heard.
      std::mutex mutex;
      std::vector<std::pair<std::int64_t, std::int64_t>> heard;
      const PartDecoded decoded = [&](std::span<const float>, std::int64_t first, std::int64_t end) {
        std::lock_guard lock(mutex);
        heard.emplace_back(first, end);
      };
      std::string why;
      const auto split = DecodeSndfileInParallel(*reader, "parts", pool, parts, &why, decoded);
      ASSERT_TRUE(split) << why;
      EXPECT_EQ(split->samples(), whole->samples());
      EXPECT_EQ(Differing(*split, *whole), 0u);
      // Every frame is reported written, part by part, the last report of a part at its end.
      std::int64_t covered = 0;
      std::sort(heard.begin(), heard.end());
      for (const auto& [first, end] : heard) {
        EXPECT_LE(first, covered);
        covered = std::max(covered, end);
      }
      EXPECT_EQ(covered, whole->samples());
    }
  }
}

TEST(SndfileParallelTest, FilesThatCannotBeSplitOrBreakInThePartsAreDecodedInOnePiece) {
  test::TempFolder folder;
  platform::WorkerPool pool(3);
  const std::string flac = MakeSong(folder, "song.flac", 44100, 2, 44100L * 30, "flac -s -f IN -o OUT");
  const std::string ogg = MakeSong(folder, "song.ogg", 44100, 2, 44100L * 30, "oggenc -Q IN -o OUT");
  const std::string opus = MakeSong(folder, "song.opus", 48000, 2, 48000L * 20, "opusenc --quiet IN OUT");
  const std::string shortFlac = MakeSong(folder, "short.flac", 44100, 2, 44100, "flac -s -f IN -o OUT");
  // Damage inside the stream, not at its ends: bytes overwritten a third of
  // the way in, or a stretch cut out of the middle.
  const auto damaged = [&](const std::string& from, const std::string& name, bool cut) {
    auto bytes = *platform::Files::ReadBytes(from);
    const size_t at = bytes.size() / 3, span = bytes.size() / 50;
    if (cut) {
      bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + span));
    } else {
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), span, std::uint8_t{0x5a});
    }
    const auto path = (folder / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  struct Case {
    std::string path;
    const char* refusal;  // why the split does not take it ("": whatever a part met)
  };
  const Case cases[] = {
      {opus, "its decoder cannot start at any sample"},
      {shortFlac, "too short to split"},
      {damaged(flac, "overwritten.flac", false), ""},  // a part breaks off
      {damaged(flac, "holed.flac", true), ""},
      {damaged(ogg, "overwritten.ogg", false), "page"},
      {damaged(ogg, "holed.ogg", true), "page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    if (auto reader = SndfileReader::Open(c.path, &why); reader && c.refusal) {
      EXPECT_EQ(DecodeSndfileInParallel(*reader, "parts", pool, 8, &why), nullptr);
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
    // The import decodes it in one piece: what one reader gives, or its refusal.
    std::string sequentialError, importError;
    const auto whole = Sequential(c.path, &sequentialError);
    auto reader = SndfileReader::Open(c.path, &importError);
    const auto imported = reader ? DecodeFileToClip(*reader, "imported", &importError) : nullptr;
    ASSERT_EQ(imported != nullptr, whole != nullptr) << importError << " / " << sequentialError;
    if (whole) {
      EXPECT_EQ(Differing(*imported, *whole), 0u);
    } else {
      EXPECT_EQ(importError, sequentialError);
    }
  }
}

}  // namespace
}  // namespace bb
