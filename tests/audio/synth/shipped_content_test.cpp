// The game's own songs and sounds as shipped in data/: every script parses,
// renders to its declared length at a clean level, and the songs pulse at
// their declared tempo in the band the beat tracker listens to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "audio/synth/audio_measure.h"
#include "audio/synth/instrument_presets.h"
#include "audio/synth/sequencer.h"
#include "audio/synth/song_renderer.h"
#include "audio/synth/song_script.h"
#include "audio/synth/sound_script.h"
#include "audio/synth/synth_content.h"

namespace bb::synth {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(BB_SOURCE_DIR) / "data";
constexpr double kCeilingDb = -0.3;

// Songs that are not levels.
bool IsLevel(const std::string& stem) {
  return stem != "menu_theme" && stem != "default_custom_track" && stem != "calib_125";  // the timing check's loop
}

class ShippedSong : public testing::TestWithParam<std::string> {};

TEST_P(ShippedSong, ParsesRendersAndKeepsItsBeat) {
  const SongParse parse = SongScript::Load(kResources / "songs" / (GetParam() + ".song"));
  ASSERT_TRUE(parse.song) << parse.errors.front();
  const Song& song = *parse.song;

  // Kicks sit on the sixteenth grid of the declared tempo, to the sample.
  const double samplesPerStep = 60.0 / song.Bpm() * 44100.0 / 4.0;
  int kicks = 0;
  for (const NoteEvent& e : Sequencer::Schedule(song)) {
    if (song.instruments[static_cast<std::size_t>(e.instrument)].kind != "kick") continue;
    const auto step = std::llround(static_cast<double>(e.start) / samplesPerStep);
    ASSERT_EQ(e.start, std::llround(static_cast<double>(step) * samplesPerStep)) << "kick at " << e.start;
    ++kicks;
  }
  EXPECT_GT(kicks, song.lengthBeats / 4);

  const PcmBuffer pcm = SongRenderer::Render(song);
  ASSERT_EQ(static_cast<std::int64_t>(pcm.FrameCount()), song.LengthSamples());
  const AudioLevels levels = AudioMeasure::Levels(pcm);
  EXPECT_LE(levels.peakDb, kCeilingDb + 1e-3);
  EXPECT_GT(levels.loudRmsDb, -15.0);
  EXPECT_LT(levels.loudRmsDb, -9.0);
  EXPECT_LT(levels.dcOffset, 1e-3);

  const PulseEstimate pulse = AudioMeasure::Pulse(pcm);
  EXPECT_NEAR(pulse.bpm, song.Bpm(), song.Bpm() * 0.02) << "pulse strength " << pulse.strength;
  EXPECT_GT(pulse.strength, 0.3);
  // Nearly every ten-second stretch, breaks included, points at the tempo.
  const PulseEstimate windows = AudioMeasure::WindowedPulse(pcm);
  EXPECT_NEAR(windows.bpm, song.Bpm(), song.Bpm() * 0.02);
  EXPECT_GT(windows.strength, 0.9);

  if (IsLevel(GetParam())) {
    EXPECT_GE(song.Seconds(), 90.0);
    EXPECT_LE(song.Seconds(), 180.0);
    EXPECT_GE(song.sections.size(), 5u);
  }
}

std::vector<std::string> SongStems() {
  std::vector<std::string> stems;
  for (const auto& path : SynthContent::SongScripts(kResources)) stems.push_back(path.stem().string());
  return stems;
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedSong, testing::ValuesIn(SongStems()),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

TEST(ShippedSongs, LevelsSpreadTheirTemposAndTheSpecialTracksAreThere) {
  std::set<double> levelTempos;
  std::map<std::string, Song> songs;
  for (const auto& path : SynthContent::SongScripts(kResources)) {
    const SongParse parse = SongScript::Load(path);
    ASSERT_TRUE(parse.song) << path;
    if (IsLevel(path.stem().string())) levelTempos.insert(parse.song->Bpm());
    songs[path.stem().string()] = *parse.song;
  }
  ASSERT_GE(levelTempos.size(), 5u);
  EXPECT_GE(*levelTempos.begin(), 90.0);
  EXPECT_LE(*levelTempos.rbegin(), 160.0);
  EXPECT_GE(*levelTempos.rbegin() - *levelTempos.begin(), 50.0);

  ASSERT_TRUE(songs.count("default_custom_track"));
  EXPECT_EQ(songs["default_custom_track"].title, "Default Custom Track 130bpm");
  EXPECT_EQ(songs["default_custom_track"].Bpm(), 130.0);
  ASSERT_TRUE(songs.count("menu_theme"));
  EXPECT_TRUE(songs["menu_theme"].loop);
}

// Every set the fighter and the disc use holds five clips, each its own
// variation, and the interface sounds exist.
TEST(ShippedSounds, SetsOfFiveDistinctCleanClips) {
  std::map<std::string, PcmBuffer> clips;
  for (const auto& path : SynthContent::SoundScripts(kResources)) {
    const SoundParse parse = SoundScript::Load(path);
    ASSERT_TRUE(parse.errors.empty()) << parse.errors.front();
    for (const SoundEffect& sound : parse.sounds) clips[sound.name] = SoundScript::Render(sound);
  }
  for (const std::string set : {"miss", "hurt", "equip", "disc_impact", "attack_strike", "attack_combo", "attack_sword",
                                "attack_disc", "attack_scythe", "attack_power", "attack_charge", "attack_boost"}) {
    for (int i = 1; i <= 5; ++i) {
      const std::string name = set + "_" + std::to_string(i);
      ASSERT_TRUE(clips.count(name)) << name;
      for (int j = 1; j < i; ++j)
        EXPECT_NE(clips[name].samples, clips[set + "_" + std::to_string(j)].samples) << name << " repeats clip " << j;
    }
  }
  for (const char* name : {"menu_click", "metronome"}) ASSERT_TRUE(clips.count(name)) << name;
  for (const auto& [name, pcm] : clips) {
    const AudioLevels levels = AudioMeasure::Levels(pcm);
    EXPECT_LE(levels.peakDb, kCeilingDb + 1e-3) << name;
    EXPECT_GT(levels.peakDb, -12.0) << name;
    EXPECT_LT(levels.dcOffset, 1e-2) << name;
    EXPECT_LT(pcm.Seconds(), 4.0) << name;
  }
  // The metronome click starts at full level on its first sample, so it is
  // heard exactly on the tick.
  const auto& click = clips["metronome"].samples;
  const float peak = *std::max_element(click.begin(), click.end());
  EXPECT_GT(click[0], 0.8f * peak);
}

}  // namespace
}  // namespace bb::synth
