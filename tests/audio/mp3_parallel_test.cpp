#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "audio/decode_to_clip.h"
#include "audio/mp3_frames.h"
#include "audio/mp3_reader.h"
#include "platform/files.h"
#include "platform/worker_pool.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

// Songs made with sox and lame for one test: a few seconds of tones over
// noise, which keeps the encoder's bit reservoir busy.
struct Song {
  const char* name;
  int rate, channels;
  const char* lame;  // the encoder's options
  bool tagged = true;  // the encoder writes its tag (it leaves it out of frames too small to hold it)
};

std::string MakeSong(const test::TempFolder& folder, const Song& song, double seconds = 5) {
  const auto wav = (folder / (std::string(song.name) + ".wav")).string();
  const auto mp3 = (folder / (std::string(song.name) + ".mp3")).string();
  const std::string length = std::to_string(seconds);
  const std::string command = "sox -R -n -r " + std::to_string(song.rate) + " -c " + std::to_string(song.channels) +
                              " -b 16 '" + wav + "' synth " + length + " sine 330-990 synth " + length +
                              " pinknoise mix synth " + length + " square amod 2 vol 0.6 && lame --quiet " +
                              song.lame + " '" + wav + "' '" + mp3 + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return mp3;
}

std::vector<std::uint8_t> Bytes(const std::string& path) {
  auto bytes = platform::Files::ReadBytes(path);
  EXPECT_TRUE(bytes) << path;
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// One decoder reading the file from start to end.
std::vector<float> Sequential(const std::string& path) {
  std::string error;
  auto reader = Mp3Reader::Open(path, &error);
  EXPECT_TRUE(reader) << error;
  if (!reader) return {};
  auto clip = DecodeReaderToClip(*reader, "sequential", &error);
  EXPECT_TRUE(clip) << error;
  return clip ? std::vector<float>(clip->Samples().begin(), clip->Samples().end()) : std::vector<float>{};
}

// Decoded as an imported song is: the reader leaves counting the frames to
// the split, which takes the tag's length only when the tag counts the frames
// it finds; `counted` says whether the reader had to count them after all.
std::vector<float> LeftToTheSplit(const std::string& path, bool* counted) {
  std::string error;
  auto reader = Mp3Reader::Open(path, &error, true);
  EXPECT_TRUE(reader) << error;
  if (!reader) return {};
  EXPECT_FALSE(reader->framesCounted());
  auto clip = DecodeFileToClip(*reader, "imported", &error);
  EXPECT_TRUE(clip) << error;
  *counted = reader->framesCounted();
  return clip ? std::vector<float>(clip->Samples().begin(), clip->Samples().end()) : std::vector<float>{};
}

size_t Differing(std::span<const float> a, std::span<const float> b) {
  size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

const Song kSongs[] = {
    {"vbr_stereo_44k", 44100, 2, "-V 2"},
    {"vbr_mono_44k", 44100, 1, "-m m -V 5"},
    {"cbr_stereo_44k", 44100, 2, "-m j -b 128"},
    {"cbr_stereo_48k", 48000, 2, "-m s -b 192"},
    {"cbr_mono_32k", 32000, 1, "-m m -b 32 --resample 32", false},  // starved: nearly every frame borrows from the reservoir
    {"vbr_stereo_32k", 32000, 2, "-V 6 --resample 32"},
    {"cbr_id3v2_44k", 44100, 2, "-b 112 --tt Title --add-id3v2"},  // a tag before the first frame
};

TEST(Mp3ParallelTest, PartsSplitAtEveryKindOfFrameGiveTheSequentialSamples) {
  test::TempFolder folder("mp3-split");
  for (const Song& song : kSongs) {
    SCOPED_TRACE(song.name);
    const auto path = MakeSong(folder, song);
    const auto bytes = Bytes(path);
    const auto expected = Sequential(path);
    Mp3Frames frames;
    std::string why;
    ASSERT_TRUE(FindMp3Frames(bytes, &frames, &why)) << why;
    EXPECT_EQ(frames.rate, song.rate);
    EXPECT_EQ(frames.channels, song.channels);
    std::string error;
    auto reader = Mp3Reader::Open(path, &error);
    ASSERT_TRUE(reader) << error;
    const std::int64_t skip = reader->encoderDelay() >= 0 ? reader->encoderDelay() + 529 : 0;
    const size_t count = frames.frames.size();

    // Split points: the first and last frames, frames that borrow from the
    // reservoir the most and frames that borrow nothing.
    size_t borrowsMost = 1, borrowsNothing = 0;
    for (size_t i = 1; i + 1 < count; ++i) {
      if (frames.frames[i].mainDataBegin > frames.frames[borrowsMost].mainDataBegin) borrowsMost = i;
      if (borrowsNothing == 0 && frames.frames[i].mainDataBegin == 0 && i > 20) borrowsNothing = i;
    }
    EXPECT_GT(frames.frames[borrowsMost].mainDataBegin, 0);
    std::vector<size_t> cuts{1, count - 1, borrowsMost, borrowsMost + 1, count / 3, count / 2 + 7};
    if (borrowsNothing > 0) cuts.push_back(borrowsNothing);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(count);

    std::vector<float> got(expected.size(), 9.0f);
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
      ASSERT_TRUE(DecodeMp3Frames(bytes, frames, cuts[i], cuts[i + 1], skip, got, &why)) << cuts[i] << ": " << why;
    EXPECT_EQ(Differing(got, expected), 0u);

    // A part of one frame, deep in the song, alone.
    for (const size_t one : {borrowsMost, count / 2}) {
      std::vector<float> single(expected.size(), 9.0f);
      ASSERT_TRUE(DecodeMp3Frames(bytes, frames, one, one + 1, skip, single, &why)) << why;
      const auto at = static_cast<size_t>((static_cast<std::int64_t>(one) * frames.samplesPerFrame - skip) *
                                          song.channels);
      const size_t n = static_cast<size_t>(frames.samplesPerFrame * song.channels);
      EXPECT_EQ(Differing(std::span(single).subspan(at, n), std::span(expected).subspan(at, n)), 0u) << one;
      EXPECT_EQ(single[at - 1], 9.0f);  // nothing written outside the frame
      EXPECT_EQ(single[at + n], 9.0f);
    }

    // The whole song over threads, in several part counts.
    platform::WorkerPool pool(3);
    for (const int parts : {2, 3, 8}) {
      auto clip = DecodeMp3InParallel(bytes, *reader, "parallel", pool, parts, &why);
      ASSERT_TRUE(clip) << parts << ": " << why;
      EXPECT_EQ(clip->frequency(), song.rate);
      EXPECT_EQ(clip->channels(), song.channels);
      EXPECT_EQ(Differing(clip->Samples(), expected), 0u) << parts;
    }
    // And as the game decodes a file.
    auto decoded = DecodeToClip(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(Differing(decoded->Samples(), expected), 0u);
    // And as it imports a song: where the encoder's tag counts the frames,
    // nobody reads the file through to count them.
    EXPECT_EQ(frames.tagFrames, song.tagged ? static_cast<std::int64_t>(count) : -1);
    bool counted = !song.tagged;
    EXPECT_EQ(Differing(LeftToTheSplit(path, &counted), expected), 0u);
    EXPECT_EQ(counted, !song.tagged);
  }
}

TEST(Mp3ParallelTest, ABusyPoolLeavesThePartsToTheCaller) {
  test::TempFolder folder("mp3-busy");
  const auto path = MakeSong(folder, {"song", 44100, 2, "-V 4"});
  const auto bytes = Bytes(path);
  const auto expected = Sequential(path);
  std::string error;
  auto reader = Mp3Reader::Open(path, &error);
  ASSERT_TRUE(reader) << error;
  // The pool's only thread is held until the decode is over: the caller does every part.
  platform::WorkerPool pool(1);
  std::promise<void> release;
  auto held = release.get_future().share();
  pool.Submit([held] { held.wait(); });
  std::string why;
  auto clip = DecodeMp3InParallel(bytes, *reader, "parallel", pool, 6, &why);
  release.set_value();
  ASSERT_TRUE(clip) << why;
  EXPECT_EQ(Differing(clip->Samples(), expected), 0u);
  pool.WaitIdle();
}

TEST(Mp3ParallelTest, StreamsThatCannotBeSplitAreDecodedInOnePiece) {
  test::TempFolder folder("mp3-unsplit");
  const auto song = MakeSong(folder, {"song", 44100, 2, "-V 4"});
  const auto bytes = Bytes(song);
  Mp3Frames frames;
  std::string why;
  ASSERT_TRUE(FindMp3Frames(bytes, &frames, &why)) << why;
  const auto middle = static_cast<size_t>(frames.frames[frames.frames.size() / 2].offset);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"short", Bytes(MakeSong(folder, {"short", 44100, 2, "-V 4"}, 1.5)), nullptr});
  cases.push_back({"free format", Bytes(MakeSong(folder, {"free", 44100, 2, "--freeformat -b 200"})), "free-format"});
  cases.push_back({"half rate", Bytes(MakeSong(folder, {"half", 22050, 2, "-V 4 --resample 22.05"})), "half-rate"});
  cases.push_back({"checksums", Bytes(MakeSong(folder, {"crc", 44100, 2, "-b 128 -p"})), "checksums"});
  auto junk = bytes;
  junk.insert(junk.begin() + static_cast<std::ptrdiff_t>(middle), {'j', 'u', 'n', 'k', 0xFF, 0x00, 0x13});
  cases.push_back({"junk between frames", junk, "data between frames"});
  auto cut = bytes;
  cut.resize(middle + 100);
  cases.push_back({"cut inside a frame", cut, "cut short"});
  auto hole = bytes;
  hole.erase(hole.begin() + static_cast<std::ptrdiff_t>(middle),
             hole.begin() + static_cast<std::ptrdiff_t>(middle + 3000));
  cases.push_back({"frames missing in the middle", hole, nullptr});
  auto flipped = bytes;
  for (size_t i = 700; i < flipped.size(); i += 997) flipped[i] ^= 0x5A;
  cases.push_back({"flipped bits", flipped, nullptr});
  // Whole frames, so the split finds a clean stream that the tag no longer counts.
  auto ended = bytes;
  ended.resize(static_cast<size_t>(frames.frames[frames.frames.size() - 12].offset));
  cases.push_back({"the last frames missing", ended, nullptr});
  auto joined = bytes;
  joined.insert(joined.end(), bytes.begin() + frames.frames[0].offset, bytes.end());
  cases.push_back({"the song twice (the tag counts one)", joined, nullptr});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = (folder / "damaged.mp3").string();
    ASSERT_TRUE(platform::Files::WriteAtomic(path, c.bytes));
    why.clear();
    const bool splittable = FindMp3Frames(c.bytes, &frames, &why);
    if (c.reason) {
      EXPECT_FALSE(splittable);
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    const auto expected = Sequential(path);
    ASSERT_FALSE(expected.empty());
    auto clip = DecodeToClip(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(Differing(clip->Samples(), expected), 0u);
    // Imported: the frames are counted after all, and decode as the sequential path does.
    bool counted = false;
    EXPECT_EQ(Differing(LeftToTheSplit(path, &counted), expected), 0u);
    EXPECT_TRUE(counted);
  }
}

}  // namespace
}  // namespace bb
