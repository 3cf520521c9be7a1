/*
 * Runs the song loaders inside a headless engine, mostly on short fixture songs. LoadNow returns a
 * finished clip, while LoadStreamed sets the loader's clip at once with only its start decoded.
 * Each engine step then decodes another 4410 sample frames, and ClipLoaded is raised when the end
 * is reached. A full LoadNow decode of the same file serves as the reference for how far a
 * streamed clip has come.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "audio/mp3_loader.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

using platform::AudioClip;

std::string Fixture(const std::string& name) { return std::string(BB_SOURCE_DIR) + "/tests/fixtures/audio/" + name; }

// The engine is declared before the loader because the loader's initializer creates its object in
// it. The callback keeps `this`, so a world must stay where it was built. One step is 1/30 s.
struct LoaderWorld {
  platform::Engine engine{std::make_unique<platform::HeadlessBackend>(1.0 / 30.0)};
  Mp3Loader* loader = engine.CreateObject("loader")->AddComponent<Mp3Loader>();
  std::vector<std::shared_ptr<AudioClip>> loaded;
  LoaderWorld() {
    loader->ClipLoaded.Add([this](std::shared_ptr<AudioClip> c) { loaded.push_back(std::move(c)); });
  }
};

// Sample frames of `clip` that already match the whole decode: the decoded prefix.
size_t DecodedFrames(const AudioClip& clip, const AudioClip& whole) {
  // The three-iterator mismatch does not check the end of `whole`, so it must be at least as long
  // as `clip`. A first difference at index 88200 of a stereo clip gives 88200 / 2 = 44100 frames.
  const auto a = clip.Samples(), b = whole.Samples();
  const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin());
  return static_cast<size_t>(mismatch.first - a.begin()) / static_cast<size_t>(clip.channels());
}

TEST(SongLoaderTest, LoadNowDecodesTheWholeFileAndNamesTheClipAfterIt) {
  test::TempFolder folder("songs");
  const auto path = folder / "My Song.mp3";
  std::filesystem::copy_file(Fixture("stereo_44k.mp3"), path);
  LoaderWorld w;
  platform::LogCapture log;
  auto clip = w.loader->LoadNow(path.string());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "My Song");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->samples(), 132300);  // 3 s at 44.1 kHz, the encoder's padding removed
  EXPECT_TRUE(log.Contains("Samples length: 264600"));
  // LoadNow hands its clip to the caller alone: no event is raised and the loader's own clip stays
  // null.
  EXPECT_TRUE(w.loaded.empty());
  EXPECT_EQ(w.loader->clip, nullptr);
}

TEST(SongLoaderTest, StreamedLoadDecodesTheFirstPartThenOneBlockPerFrame) {
  LoaderWorld w;
  auto whole = w.loader->LoadNow(Fixture("stereo_44k.mp3"));
  ASSERT_TRUE(whole);
  // Dividing rounds up so that a short tail would count as a block of its own.
  const size_t blocks = (132300 + 4409) / 4410;  // 30; the last one full here
  w.loader->LoadStreamed(Fixture("stereo_44k.mp3"), 1);
  auto clip = w.loader->clip;
  ASSERT_TRUE(clip);  // handed out at once
  EXPECT_EQ(clip->name(), "stereo_44k");
  EXPECT_EQ(clip->samples(), whole->samples());
  // The one second asked for is 44100 frames, which is ten blocks.
  EXPECT_EQ(DecodedFrames(*clip, *whole), 10u * 4410);
  // Nineteen steps bring the count from 10 to 29 blocks, and the event must stay silent through
  // all of them.
  for (size_t frame = 1; frame < blocks - 10; ++frame) {
    w.engine.Step();
    ASSERT_EQ(DecodedFrames(*clip, *whole), (10 + frame) * 4410) << frame;
    ASSERT_TRUE(w.loaded.empty());
  }
  w.engine.Step();  // the last block, decoded to the end of the song
  EXPECT_EQ(DecodedFrames(*clip, *whole), 132300u);
  ASSERT_EQ(w.loaded.size(), 1u);
  EXPECT_EQ(w.loaded[0], clip);
  // Further steps must not raise the event again for a finished clip.
  w.engine.StepFrames(5);
  EXPECT_EQ(w.loaded.size(), 1u);
}

TEST(SongLoaderTest, AStreamedSongLongerThanItsLengthTagIsSizedByWhatItHolds) {
  test::TempFolder folder("songs");
  auto bytes = platform::Files::ReadBytes(Fixture("stereo_44k.mp3"));
  auto more = platform::Files::ReadBytes(Fixture("tagless_44k.mp3"));
  ASSERT_TRUE(bytes && more);
  // The first song's length tag stays in front, unchanged, so it now tells less than the file
  // holds.
  bytes->insert(bytes->end(), more->begin(), more->end());
  const auto path = (folder / "appended.mp3").string();
  ASSERT_TRUE(platform::Files::WriteAtomic(path, *bytes));
  LoaderWorld w;
  auto whole = w.loader->LoadNow(path);
  ASSERT_TRUE(whole);
  // Without this check, both loads could stop at the tag and still agree with each other.
  ASSERT_GT(whole->samples(), 132300);
  w.loader->LoadStreamed(path, 1);
  auto partial = w.loader->clip;
  // The tag tells 132300; the frames the file holds size the clip from the start.
  EXPECT_EQ(partial->samples(), whole->samples());
  w.engine.StepFrames(40);
  ASSERT_EQ(w.loaded.size(), 1u);
  EXPECT_EQ(w.loaded[0], partial);
  EXPECT_EQ(DecodedFrames(*w.loaded[0], *whole), static_cast<size_t>(whole->samples()));
}

TEST(SongLoaderTest, FirstPartSizes) {
  struct Case {
    int initialLength;
    size_t decodedAtOnce;  // sample frames
    // Steps until the event: with 44100 frames decoded at once, (88200 - 44100) / 4410 = 10.
    size_t framesToClipLoaded;
  };
  // mono_44k: 2 s = 88200 frames = 20 blocks.
  for (const Case c : {Case{0, 4410, 19}, Case{-3, 4410, 19}, Case{1, 44100, 10}, Case{2, 88200, 0},
                       Case{50, 88200, 0}}) {
    SCOPED_TRACE(c.initialLength);
    LoaderWorld w;
    auto whole = w.loader->LoadNow(Fixture("mono_44k.mp3"));
    ASSERT_EQ(whole->samples(), 88200);
    w.loader->LoadStreamed(Fixture("mono_44k.mp3"), c.initialLength);
    // The field ends up at 1 or more even for 0 and -3, though those two cases decode just one
    // block at once.
    EXPECT_GE(w.loader->initialLength, 1);
    EXPECT_EQ(DecodedFrames(*w.loader->clip, *whole), c.decodedAtOnce);
    // When the first part covers the whole song, the event is raised inside LoadStreamed, before
    // any step.
    EXPECT_EQ(w.loaded.size(), c.framesToClipLoaded == 0 ? 1u : 0u);
    w.engine.StepFrames(static_cast<int>(c.framesToClipLoaded));
    EXPECT_EQ(w.loaded.size(), 1u);
    EXPECT_EQ(DecodedFrames(*w.loader->clip, *whole), 88200u);
  }
}

TEST(SongLoaderTest, ASecondStreamedLoadCancelsTheFirstAndRetiresItsClipTwoSecondsLater) {
  LoaderWorld w;
  auto* player = w.engine.CreateObject("music")->AddComponent<platform::AudioSource>();
  w.loader->LoadStreamed(Fixture("stereo_44k.mp3"), 1);
  auto first = w.loader->clip;
  player->SetClip(first);
  player->Play();
  // The first song has 13 of its 30 blocks by now, so the next load interrupts it midway.
  w.engine.StepFrames(3);
  w.loader->LoadStreamed(Fixture("mono_44k.mp3"), 1);
  auto second = w.loader->clip;
  ASSERT_NE(first, second);
  w.engine.StepFrames(59);  // 1.97 s
  EXPECT_FALSE(first->isDestroyed());
  EXPECT_TRUE(player->isPlaying());
  w.engine.StepFrames(2);
  EXPECT_TRUE(first->isDestroyed());
  EXPECT_FALSE(player->isPlaying());  // the player let go cleanly
  // The second song needed only ten steps to finish; the cancelled first one never reports.
  ASSERT_EQ(w.loaded.size(), 1u);
  EXPECT_EQ(w.loaded[0], second);
  EXPECT_FALSE(second->isDestroyed());

  // A third load within those two seconds still retires every earlier clip.
  w.loader->LoadStreamed(Fixture("mono_44k.mp3"), 1);
  // The load above replaced `second`; this one follows at once and must not make the loader forget
  // it.
  w.loader->LoadStreamed(Fixture("mono_44k.mp3"), 1);
  w.engine.StepFrames(61);
  EXPECT_TRUE(second->isDestroyed());
}

TEST(SongLoaderTest, LoadFromFileUrlReadsOnlyLocalFiles) {
  test::TempFolder folder("songs");
  // A web address, a file URL to an existing file, a folder, a missing file and a device that can
  // be read without end.
  for (const std::string& refused : {std::string("http://127.0.0.1:1/song.mp3"), "file://" + Fixture("mono_44k.mp3"),
                                    folder.path().string(), (folder / "missing.mp3").string(), std::string("/dev/zero")}) {
    LoaderWorld w;
    int raised = 0;
    w.loader->FileClipLoaded.Add([&](std::shared_ptr<AudioClip>) { ++raised; });
    platform::LogCapture log;
    w.loader->LoadFromFileUrl(refused);
    // A successful request completes after one step, so two steps would reveal a late clip.
    w.engine.StepFrames(2);
    EXPECT_TRUE(log.Contains("Unable to locate song.")) << refused;
    EXPECT_EQ(raised, 0);
  }
  LoaderWorld w;
  std::shared_ptr<AudioClip> got;
  w.loader->FileClipLoaded.Add([&](std::shared_ptr<AudioClip> c) { got = std::move(c); });
  w.loader->LoadFromFileUrl(Fixture("mono_44k.mp3"));
  EXPECT_FALSE(got);  // the request completes on a later frame
  w.engine.Step();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->name(), "mono_44k");
  // Unlike LoadNow, this path also stores the clip in the loader.
  EXPECT_EQ(w.loader->clip, got);
}

TEST(SongLoaderTest, TheBaseLoaderReadsNothing) {
  platform::Engine engine{std::make_unique<platform::HeadlessBackend>()};
  auto* loader = engine.CreateObject("loader")->AddComponent<SongLoader>();
  int raised = 0;
  loader->ClipLoaded.Add([&](std::shared_ptr<AudioClip>) { ++raised; });
  std::string error;
  // The base class reports failure through a null clip and a filled error text.
  EXPECT_EQ(loader->LoadNow(Fixture("mono_44k.mp3"), &error), nullptr);
  EXPECT_FALSE(error.empty());
  loader->LoadStreamed(Fixture("mono_44k.mp3"), 1);
  engine.StepFrames(3);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(loader->clip, nullptr);
}

}  // namespace
}  // namespace bb
