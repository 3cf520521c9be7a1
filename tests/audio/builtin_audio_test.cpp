/*
 * Loads songs and sounds by name through BuiltinAudio and checks the clips' length, tempo and
 * lifetime, and what a failed load returns and logs. The clip cache and the resources folder are
 * shared by the whole process, so tests clear the one and restore the other to keep from affecting
 * those that run later.
 */
#include "audio/builtin_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "audio/synth/audio_measure.h"
#include "meta/builtin_levels.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

namespace fs = std::filesystem;
using platform::AudioClip;

// Copies the samples, so the buffer does not depend on the clip's lifetime.
synth::PcmBuffer FromClip(const AudioClip& clip) {
  synth::PcmBuffer pcm;
  pcm.channels = clip.channels();
  pcm.rate = clip.frequency();
  pcm.samples.assign(clip.Samples().begin(), clip.Samples().end());
  return pcm;
}

// Every built-in level's clip lasts its script's beats at the level's
// declared tempo, to the sample, and pulses at that tempo in the band the
// beat tracker listens to.
TEST(BuiltinAudio, LevelSongClipsKeepTheLevelsTempo) {
  const auto list = BuiltinLevelList::Load();
  ASSERT_TRUE(list);
  ASSERT_FALSE(list->levels.empty());
  for (const BuiltinLevel& level : list->levels) {
    SCOPED_TRACE(level.name);
    const auto clip = BuiltinAudio::LoadSongClip(level.song);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), level.song);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    const auto text = platform::Files::ReadText(platform::Paths::ResourcesFolder() / "songs" / (level.song + ".song"));
    ASSERT_TRUE(text);
    // The leading newline matches the word only at the start of a line; the pattern is 8
    // characters long, so the number begins at at + 8.
    const auto at = text->find("\nlength ");
    ASSERT_NE(at, std::string::npos);
    const int beats = std::stoi(text->substr(at + 8));
    // samples() counts per channel: 64 beats at 120 bpm last 32 s, which is 1411200 for stereo
    // too.
    EXPECT_EQ(clip->samples(), std::llround(beats * 60.0 / level.bpm * 44100.0));

    const synth::PulseEstimate pulse = synth::AudioMeasure::Pulse(FromClip(*clip));
    EXPECT_NEAR(pulse.bpm, level.bpm, level.bpm * 0.02) << "strength " << pulse.strength;
  }
  BuiltinAudio::Clear();
}

TEST(BuiltinAudio, ClipsAreRenderedOnceAndAgainAfterBeingDestroyed) {
  const auto first = BuiltinAudio::LoadSoundClip("metronome");
  ASSERT_TRUE(first);
  EXPECT_GT(first->samples(), 0);
  EXPECT_EQ(BuiltinAudio::LoadSoundClip("metronome"), first);
  EXPECT_NE(BuiltinAudio::LoadSoundClip("miss_1"), first);

  // Taken before Destroy, to compare with the second rendering.
  const std::vector<float> samples(first->Samples().begin(), first->Samples().end());
  first->Destroy();
  const auto again = BuiltinAudio::LoadSoundClip("metronome");
  ASSERT_TRUE(again);
  // The test still holds the destroyed clip, so a new one cannot reuse its address and the
  // pointers must differ.
  EXPECT_NE(again, first);
  EXPECT_EQ(std::vector<float>(again->Samples().begin(), again->Samples().end()), samples);  // deterministic
  BuiltinAudio::Clear();
}

// Songs are large: one nobody holds is kept only while it is among the last
// two asked for; one somebody holds is the same clip however many come after.
TEST(BuiltinAudio, OnlyHeldOrRecentSongsStayInMemory) {
  BuiltinAudio::Clear();
  auto held = BuiltinAudio::LoadSongClip("lantern_steps");
  ASSERT_TRUE(held);
  // The returned pointer dies with this statement; from here only BuiltinAudio can keep the clip
  // alive.
  std::weak_ptr<AudioClip> unheld = BuiltinAudio::LoadSongClip("calib_125");
  ASSERT_FALSE(unheld.expired()) << "the last songs asked for are kept";
  EXPECT_EQ(BuiltinAudio::LoadSongClip("calib_125"), unheld.lock());
  // With this and the next request, the last two songs are menu_theme and default_custom_track,
  // which pushes out calib_125. lantern_steps is no longer recent either, but survives because the
  // test holds it.
  ASSERT_TRUE(BuiltinAudio::LoadSongClip("menu_theme"));
  ASSERT_TRUE(BuiltinAudio::LoadSongClip("default_custom_track"));
  EXPECT_TRUE(unheld.expired()) << "a song nobody holds is let go after two others";
  EXPECT_EQ(BuiltinAudio::LoadSongClip("lantern_steps"), held);
  BuiltinAudio::Clear();
}

TEST(BuiltinAudio, UnknownOrUnsafeNamesGiveNoClip) {
  platform::LogCapture log;
  EXPECT_FALSE(BuiltinAudio::LoadSongClip("no_such_song"));
  EXPECT_TRUE(log.Contains("Not Load:songs/no_such_song"));
  EXPECT_FALSE(BuiltinAudio::LoadSoundClip("no_such_sound"));
  EXPECT_TRUE(log.Contains("Not Load:sounds/no_such_sound"));
  // lantern_steps does load under its plain name, so getting no clip here shows that the path form
  // is refused, not that the script is absent.
  EXPECT_FALSE(BuiltinAudio::LoadSongClip("../songs/lantern_steps"));
  EXPECT_FALSE(BuiltinAudio::LoadSongClip(""));
}

// A script with an error gives no clip, and its error is logged.
TEST(BuiltinAudio, BrokenScriptGivesNoClip) {
  test::TempFolder resources("bb-audio");
  platform::Files::WriteAtomic(resources.path() / "songs" / "broken.song", "title \"Broken\"\nbpm fast\n");
  const fs::path saved = platform::Paths::ResourcesFolder();
  platform::Paths::SetResourcesFolder(resources.path());
  platform::LogCapture log;
  // EXPECT rather than ASSERT: a failure must not return before the real resources folder is
  // restored below.
  EXPECT_FALSE(BuiltinAudio::LoadSongClip("broken"));
  EXPECT_TRUE(log.Contains("broken.song:2"));
  platform::Paths::SetResourcesFolder(saved);
}

}  // namespace
}  // namespace bb
