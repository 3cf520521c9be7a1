#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/decode_to_clip.h"
#include "audio/mp3_loader.h"
#include "audio/mp3_reader.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

using platform::AudioClip;

std::string Fixture(const std::string& name) { return std::string(BB_SOURCE_DIR) + "/tests/fixtures/audio/" + name; }

// What the mpg123 command-line decoder makes of the file: raw signed 16-bit, native order.
std::vector<std::int16_t> ReferencePcm(const std::string& path, const test::TempFolder& folder) {
  const auto out = folder / "reference.raw";
  const std::string command = "mpg123 -q -s '" + path + "' > '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(out, std::ios::binary);
  std::vector<std::int16_t> pcm;
  std::int16_t v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) pcm.push_back(v);
  return pcm;
}

TEST(Mp3DecodingTest, EveryDecodedSampleEqualsTheReferenceDecoder) {
  struct Case {
    const char* file;
    int channels, rate;
  };
  test::TempFolder folder("mp3");
  for (const Case c : {Case{"mono_44k.mp3", 1, 44100}, Case{"stereo_44k.mp3", 2, 44100},
                       Case{"stereo_48k.mp3", 2, 48000}, Case{"vbr_44k.mp3", 2, 44100},
                       Case{"tagless_44k.mp3", 2, 44100}}) {
    SCOPED_TRACE(c.file);
    const auto reference = ReferencePcm(Fixture(c.file), folder);
    ASSERT_GT(reference.size(), 44100u);
    auto clip = DecodeToClip(Fixture(c.file));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "myClip");
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    const auto samples = clip->Samples();
    ASSERT_EQ(samples.size(), reference.size());
    size_t differing = 0;
    for (size_t i = 0; i < samples.size(); ++i) differing += samples[i] != reference[i] / 32768.0f ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    // The same from bytes in memory.
    auto bytes = platform::Files::ReadBytes(Fixture(c.file));
    ASSERT_TRUE(bytes);
    std::string error;
    auto reader = Mp3Reader::Open(*bytes, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->length(), static_cast<std::int64_t>(reference.size() * 2));
    std::vector<float> fromMemory(reference.size() + 100);
    EXPECT_EQ(reader->Read(fromMemory, 0, fromMemory.size()), static_cast<std::int64_t>(reference.size()));
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), fromMemory.begin()));
  }
}

TEST(Mp3DecodingTest, AStreamLongerThanItsLengthTagIsDecodedToItsRealEnd) {
  // A tagged song with a tagless one appended: the tag tells only the first one's length.
  test::TempFolder folder("mp3-long");
  auto first = platform::Files::ReadBytes(Fixture("stereo_44k.mp3"));
  auto second = platform::Files::ReadBytes(Fixture("tagless_44k.mp3"));
  ASSERT_TRUE(first && second);
  first->insert(first->end(), second->begin(), second->end());
  const auto path = (folder / "appended.mp3").string();
  ASSERT_TRUE(platform::Files::WriteAtomic(path, *first));
  const auto reference = ReferencePcm(path, folder);
  auto clip = DecodeToClip(path);
  ASSERT_TRUE(clip);
  EXPECT_GT(clip->samples(), 132300 + 40000);
  ASSERT_EQ(clip->Samples().size(), reference.size());
  for (size_t i = 0; i < reference.size(); ++i)
    ASSERT_EQ(clip->Samples()[i], reference[i] / 32768.0f) << i;
}

TEST(Mp3DecodingTest, BlocksFollowOneAnotherAtAnyReadSize) {
  auto whole = DecodeToClip(Fixture("mono_44k.mp3"));
  ASSERT_TRUE(whole);
  std::string error;
  auto reader = Mp3Reader::Open(Fixture("mono_44k.mp3"), &error);
  ASSERT_TRUE(reader) << error;
  std::vector<float> pieces(whole->Samples().size());
  size_t at = 0;
  for (size_t step = 1; at < pieces.size(); step = step * 3 + 1) {
    const auto got = reader->Read(pieces, at, step);
    ASSERT_GT(got, 0);
    at += static_cast<size_t>(got);
  }
  EXPECT_EQ(reader->Read(pieces, at, 10), 0);
  EXPECT_TRUE(std::equal(pieces.begin(), pieces.end(), whole->Samples().begin()));
}

std::string RandomBytesFile(const test::TempFolder& folder, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(8192, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xff);
  const auto path = folder / ("random" + std::to_string(seed) + ".mp3");
  EXPECT_TRUE(platform::Files::WriteAtomic(path, bytes));
  return path.string();
}

TEST(Mp3DecodingTest, FilesThatAreNoSongGiveAClearErrorAndChangeNothing) {
  test::TempFolder folder("mp3-bad");
  std::vector<std::string> paths{Fixture("truncated.mp3"), Fixture("empty.mp3"), Fixture("id3_only.mp3"),
                                 Fixture("wav_renamed.mp3"), (folder / "missing.mp3").string()};
  for (unsigned seed = 1; seed <= 8; ++seed) paths.push_back(RandomBytesFile(folder, seed));

  platform::Engine engine{std::make_unique<platform::HeadlessBackend>()};
  auto* loader = engine.CreateObject("loader")->AddComponent<Mp3Loader>();
  int loaded = 0;
  loader->ClipLoaded.Add([&](std::shared_ptr<AudioClip>) { ++loaded; });
  loader->LoadStreamed(Fixture("mono_44k.mp3"), 100);
  const auto before = loader->clip;
  ASSERT_TRUE(before);
  ASSERT_EQ(loaded, 1);
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    platform::LogCapture log;
    std::string error;
    EXPECT_EQ(loader->LoadNow(path, &error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(error));
    EXPECT_EQ(loader->clip, before);
    EXPECT_FALSE(before->isDestroyed());
  }
  // A streamed load of any of them ends without ClipLoaded and logs why.
  for (const auto& path : paths) {
    platform::LogCapture log;
    loader->LoadStreamed(path, 1);
    engine.StepFrames(2);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(log.Contains("Cannot")) << path;
  }
}

}  // namespace
}  // namespace bb
