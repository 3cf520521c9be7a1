/*
 * Plays whole runs from the start pause through the sync phase and the spawning to the results,
 * for a built-in level and for a player's own song. Each fixture puts its song on the level before
 * the controller is made, then the run is stepped until it is under way. The built-in runs step to
 * the song's end and note on the way when each stage began. The custom runs have hand-made
 * loudness data and send the detected beats themselves, so that every change of the clock has a
 * known cause. Restarts are checked for state left over from the run before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "analysis/band_analysis_data.h"
#include "analysis/sorted_map.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "play/game_controller.h"
#include "play/local_score_table.h"
#include "play/play_world.h"
#include "play/waveform_display.h"

namespace bb {
namespace {

using platform::LogCapture;
using platform::Prefs;
using test::ClickTrack;
using test::PlayWorld;

// A beat lasts 0.5 s and the song 32 beats. The tests also write 0.5 and 16 out as plain numbers,
// so a change here has to be carried into them.
constexpr float kBpm = 120;
constexpr float kSongSeconds = 16;

// A built-in level: a click track at its fixed tempo.
class BuiltInRun : public ::testing::Test {
 protected:
  void SetUp() override {
    world.level->SetSong(ClickTrack("clicks", kSongSeconds, kBpm), kBpm);
    world.MakeController();
    ASSERT_TRUE(world.StepUntilRunning());
    runStart = world.engine.time;
  }

  // Steps to the end of the run; the fighter strikes once just after every
  // beat tick of the main part when `strike` says so.
  void PlayToTheEnd(bool strike) {
    auto& g = *world.controller;
    float lastTimer = g.beatTimer;
    // The cap of 1200 frames, 40 s, leaves room for the 2 s start pause, the 16 s song and its
    // ending, and keeps a run that never shows its results from hanging the test.
    for (int frame = 0; frame < 30 * 40 && !g.resultsScreen->activeSelf(); ++frame) {
      world.engine.Step();
      // The beat timer grows within a beat and drops back at a tick, so a smaller value than in
      // the last frame means that a tick has just passed.
      const bool ticked = g.beatTimer < lastTimer;
      lastTimer = g.beatTimer;
      if (!g.initialising && !initialisingEnd) initialisingEnd = world.engine.time;
      // Zero means not seen yet, here and for the last four seconds, so only the first frame of
      // each stage is kept.
      if (syncEnd == 0 && !g.syncPhase && g.timerRunning && !g.initialising) syncEnd = g.songTime;
      // The pause call with both flags set marks the last four seconds; the sync phase pauses with
      // the second flag off.
      if (lastFourStart == 0 && !world.spawner.pauseCalls.empty() &&
          world.spawner.pauseCalls.back() == std::make_pair(true, true)) {
        lastFourStart = g.songTime;
      }
      // Ticks of the start pause are left out, so a strike falls only on beats that count.
      if (strike && ticked && !g.initialising && g.timerRunning) {
        world.Strike();
        ++strikes;
      }
    }
  }

  PlayWorld world;
  double runStart = 0;
  double initialisingEnd = 0;
  float syncEnd = 0;
  float lastFourStart = 0;
  int strikes = 0;
};

TEST_F(BuiltInRun, SixOnBeatStrikesOpenTheFightAndTheSongsEndIsAVictory) {
  auto& g = *world.controller;
  EXPECT_EQ(g.bpm, kBpm);
  // 120 / 125 gives a speed of 0.96.
  EXPECT_FLOAT_EQ(world.fighter.animationSpeed, kBpm / 125);
  EXPECT_TRUE(g.initialising);
  EXPECT_TRUE(world.music->isPlaying());
  world.engine.Step();
  // The sync phase opens at the end of the main timer's first frame.
  EXPECT_TRUE(g.syncPhase);
  EXPECT_TRUE(world.fighter.locked);
  EXPECT_TRUE(g.syncIndicator->activeSelf());
  EXPECT_EQ(world.spawner.pauseCalls.front(), std::make_pair(true, false));

  LogCapture log;
  PlayToTheEnd(true);

  // Start pause: four beats, two seconds, without song time or beats counted.
  EXPECT_NEAR(initialisingEnd - runStart, 4 * 0.5, 2.0 / 30);
  // The sync phase ended with the sixth strike, six beats into the main part.
  EXPECT_FALSE(g.syncPhase);
  EXPECT_FALSE(world.fighter.locked);
  EXPECT_NEAR(syncEnd, 6 * 0.5f, 0.5f);
  // Spawns only between the end of the sync phase and the last four seconds.
  ASSERT_FALSE(world.spawner.spawnTimes.empty());
  EXPECT_GE(world.spawner.spawnTimes.front(), syncEnd);
  EXPECT_NEAR(lastFourStart, kSongSeconds - 4, 1.0f / 30 + 1e-4f);
  EXPECT_LT(world.spawner.spawnTimes.back(), kSongSeconds - 4);
  // Beats reach the spawner during the sync phase and the last four seconds too, when it may not
  // spawn, so there are more beats than spawns.
  EXPECT_GT(world.spawner.beats, static_cast<int>(world.spawner.spawnTimes.size()));
  EXPECT_EQ(g.beatsPlayed, world.spawner.beats);
  EXPECT_NEAR(g.beatsPlayed, kSongSeconds / 0.5f, 1);
  EXPECT_EQ(g.misses, 0);
  // The combo starts at 1, so a run without a miss ends one above its strikes. The global
  // statistic further down counts the strikes alone.
  EXPECT_EQ(g.maxCombo, strikes + 1);

  // The song's end: a victory.
  EXPECT_GE(g.songTime, kSongSeconds);
  EXPECT_FALSE(g.timerRunning);
  EXPECT_EQ(world.spawner.clears, 1);
  EXPECT_EQ(world.fighter.victories, 1);
  EXPECT_EQ(world.fighter.killStats, 1);
  EXPECT_EQ(Prefs::GetString("level2"), "true");
  EXPECT_EQ(world.store->GetExperience(), 100);
  EXPECT_TRUE(log.Contains("Rewarding player. Sog played: 16"));
  EXPECT_TRUE(g.resultsScreen->activeSelf());
  EXPECT_FALSE(g.endBanner->activeSelf());
  EXPECT_TRUE(g.nameDialog->activeSelf());
  EXPECT_EQ(world.results->bannerLabel->text, "Victory");
  EXPECT_EQ(world.results->beatsPlayedLabel->text, std::to_string(g.beatsPlayed));
  EXPECT_EQ(world.results->endExp - world.results->startExp, 100);
  // The run's statistics are written as the results come up.
  EXPECT_EQ(Prefs::GetInt("STAT_GameWins"), 1);
  EXPECT_FALSE(Prefs::HasKey("STAT_GameLoss"));
  EXPECT_EQ(Prefs::GetInt("STAT_BeatCombo"), g.maxCombo);
  EXPECT_EQ(Prefs::GetInt("STAT_BeatComboGlobal"), strikes);
  EXPECT_NEAR(Prefs::GetFloat("STAT_PlayTime"), g.songTime, 0.1f);

  // The name dialog stores the local score, times the difficulty factor.
  world.fighterScript->score = 450;
  world.nameField->SetText("Ann");
  g.OnSubmitLocalScoreClick();
  EXPECT_FALSE(g.nameDialog->activeSelf());
  const auto table = LocalScoreTable::Load("level1");
  ASSERT_TRUE(table && table->size() == 1);
  EXPECT_EQ((*table)[0].score, 450);
  EXPECT_EQ((*table)[0].name, "Ann");
}

// Winning writes the next level's key only when it is missing, so progress stored there is not
// overwritten.
TEST_F(BuiltInRun, TheNextLevelKeyKeepsAValueItAlreadyHas) {
  Prefs::SetString("level2", "kept");
  PlayToTheEnd(true);
  EXPECT_EQ(world.fighter.victories, 1);
  EXPECT_EQ(Prefs::GetString("level2"), "kept");
}

// Without strikes the sync phase never closes, so no enemy ever spawns and reaching the song's end
// does not count as a win.
TEST_F(BuiltInRun, ASongThatEndsInTheSyncPhaseIsLost) {
  auto& g = *world.controller;
  PlayToTheEnd(false);
  EXPECT_TRUE(g.syncPhase);
  EXPECT_TRUE(world.spawner.spawnTimes.empty());
  EXPECT_EQ(world.fighter.victories, 0);
  EXPECT_FALSE(Prefs::HasKey("level2"));
  EXPECT_EQ(world.store->GetExperience(), 0);  // a defeat within 30 s earns nothing
  EXPECT_TRUE(g.resultsScreen->activeSelf());
  EXPECT_EQ(world.results->bannerLabel->text, "Defeat");
  EXPECT_EQ(world.results->endExp, world.results->startExp);  // no experience shown rising

  EXPECT_EQ(Prefs::GetInt("STAT_GameLoss"), 1);
  EXPECT_FALSE(Prefs::HasKey("STAT_GameWins"));

  // A restart plays the same song again from its start pause.
  const int stats = world.store->reportedStats();
  // Taken before the restart, which reports statistics again: the number of reports has to rise
  // while the play time stays the same.
  const float played = world.store->PlayTime();
  g.RestartRun();
  EXPECT_FALSE(g.resultsScreen->activeSelf());
  EXPECT_FALSE(g.nameDialog->activeSelf());
  EXPECT_TRUE(g.initialising);
  EXPECT_TRUE(g.timerRunning);
  EXPECT_FALSE(g.runEnded());
  EXPECT_EQ(g.beatsPlayed, 0);
  EXPECT_EQ(g.songTime, 0.0f);
  EXPECT_EQ(g.comboHits, 0);
  EXPECT_EQ(g.combo, 1);
  EXPECT_GT(world.store->reportedStats(), stats);
  EXPECT_FLOAT_EQ(world.store->PlayTime(), played) << "the ended run's time is counted once";
  EXPECT_TRUE(world.music->isPlaying());
  EXPECT_EQ(world.spawner.sequenceChoices, 1);
  // The restart itself lifts the spawner's pause; the sync phase sets in only with the next Step.
  EXPECT_EQ(world.spawner.pauseCalls.back(), std::make_pair(false, false));
  world.engine.Step();
  EXPECT_TRUE(g.syncPhase);
  strikes = 0;
  PlayToTheEnd(true);
  EXPECT_EQ(world.fighter.victories, 1);
}

TEST_F(BuiltInRun, ALoopingSongStartsAgainAndShowsNoResults) {
  auto& g = *world.controller;
  g.loopSong = true;
  // 19 s less the 2 s start pause leave 17 s of a 16 s song, so the second pass is about one
  // second old. The music has to wrap together with the song time.
  world.engine.StepFrames(30 * static_cast<int>(kSongSeconds + 3));
  EXPECT_LT(g.songTime, 2.0f);
  EXPECT_TRUE(world.music->isPlaying());
  EXPECT_LT(world.music->time(), 2.0f);
  EXPECT_TRUE(g.timerRunning);
  EXPECT_FALSE(g.runEnded());
  EXPECT_FALSE(g.endBanner->activeSelf());
  EXPECT_FALSE(g.resultsScreen->activeSelf());
}

TEST_F(BuiltInRun, DeathSlowsTheMusicToAStopAndLosesTheRun) {
  auto& g = *world.controller;
  // Three seconds: the start pause and then about one second of the song.
  world.engine.StepFrames(90);
  g.SlowDownMusic();
  EXPECT_FALSE(g.timerRunning);
  world.engine.StepFrames(30);
  EXPECT_LT(world.music->pitch(), 1.0f);
  EXPECT_LT(world.music->volume(), g.musicVolume);
  world.engine.StepFrames(30 * 5);
  EXPECT_FALSE(world.music->isPlaying());
  // Pitch and volume return to normal once the music has stopped, or the next run would start slow
  // and quiet.
  EXPECT_EQ(world.music->pitch(), 1.0f);
  EXPECT_EQ(world.music->volume(), g.musicVolume);
  g.LoseRun();
  EXPECT_TRUE(g.endBanner->activeSelf());
  world.engine.StepFrames(90);
  EXPECT_TRUE(g.resultsScreen->activeSelf());
  EXPECT_EQ(world.fighter.victories, 0);
  EXPECT_FALSE(Prefs::HasKey("level2"));
}

// A player's own song: its analysis, loudness figures and a clock kept on
// the detected beats.
class CustomRun : public ::testing::Test {
 protected:
  void SetUp() override {
    smooth.resize(2000);
    // Each value equals its index, so the average over a window of frames can be worked out by
    // hand.
    std::iota(smooth.begin(), smooth.end(), 0.0f);
    analysisData = std::make_shared<analysis::BandAnalysisData>("all", empty, empty, smooth, empty, onsets);
    world.level->customMode = true;
    world.level->customTrackName = "My Song";
    world.level->currentTrack.clip = ClickTrack("own", 30, kBpm);
    world.level->currentTrack.bpm = kBpm;
    world.level->currentTrack.avgMagnitude = 4;
    world.level->currentTrack.maxMagnitude = 10;
    world.level->currentTrack.analysis = analysisData;
    world.MakeController();
    // The beats come from the test alone.
    world.analyzer->SetTrackBeats(false);
  }

  // The listeners run inside Invoke, so a test can check the effect on the very next line.
  void Beat() { world.events->onBeat.Invoke(analysis::Beat{22, kBpm, 0}); }

  PlayWorld world;
  std::vector<float> smooth, empty;
  analysis::SortedMap<int, analysis::Onset> onsets;
  std::shared_ptr<analysis::BandAnalysisData> analysisData;
};

TEST_F(CustomRun, PreparationSetsTheIntensityWindowsAndAnEightBeatStartPause) {
  LogCapture log;
  ASSERT_TRUE(world.StepUntilRunning());
  auto& g = *world.controller;
  EXPECT_TRUE(log.Contains("Custom level loading"));
  EXPECT_EQ(g.volumeData, analysisData);
  // a = 10 - 2 x (10 - 4) = -2, b = 2.4
  const float expected[5][2] = {{0, 0.4f}, {0.4f, 2.8f}, {2.8f, 5.2f}, {5.2f, 7.6f}, {7.6f, 10}};
  // Window i runs from a + i x b to a + (i + 1) x b, with b a fifth of the way from a to the
  // maximum. The first would start at -2 and is cut off at 0; the last ends at the maximum, 10.
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(world.SpawnerLevels()[i].minMag, expected[i][0], 1e-5f) << i;
    EXPECT_NEAR(world.SpawnerLevels()[i].maxMag, expected[i][1], 1e-5f) << i;
    EXPECT_TRUE(log.Contains("Difficulty \u2116" + std::to_string(i) + " interval: ")) << i;
  }
  EXPECT_EQ(world.spawner.magnitudeChoices, 1);
  EXPECT_EQ(world.events->onBeat.ActualListeners(), 1u);

  const double start = world.engine.time;
  while (g.initialising) world.engine.Step();
  // Eight beats are 4 s, twice the start pause of a built-in level.
  EXPECT_NEAR(world.engine.time - start, 8 * 0.5, 2.0 / 30);

  // The loudness of the coming 30 frames.
  const int f = world.analyzer->currentFrame();
  ASSERT_GT(f, 0);
  // The values f to f + 29 average f + 14.5. The end frame f + 30 is not part of the window; with
  // it the average would be f + 15.
  EXPECT_FLOAT_EQ(g.CurrentAverageMagnitude(), static_cast<float>(f) + 14.5f);
  EXPECT_TRUE(log.Contains("Analyzing volume data from " + std::to_string(f) + " to " + std::to_string(f + 30)));
}

// The song's waveform shows once the run is prepared, filled as far as the
// song has played, and empty again when the run restarts.
TEST_F(CustomRun, TheWaveformShowsAndFillsAsTheSongPlays) {
  auto picture = std::make_shared<platform::PngImage>(platform::PngImage::Blank(40, 8));
  world.level->currentTrack.waveform = picture;
  platform::GameObject* wave = world.engine.CreateObject("wave");
  auto* display = wave->AddComponent<WaveformDisplay>();
  display->background = wave->AddComponent<platform::Image>();
  display->fill = wave->AddComponent<platform::Image>();
  // Clearing the picture first turns the fill off, so the later check shows that preparing the run
  // turned it on.
  display->SetWaveform(nullptr);
  auto& g = *world.controller;
  g.waveformDisplay = display;
  EXPECT_FALSE(display->fill->enabled());
  ASSERT_TRUE(world.StepUntilRunning());
  EXPECT_EQ(display->shown(), picture);
  EXPECT_TRUE(display->background->enabled());
  EXPECT_TRUE(display->fill->enabled());
  while (g.initialising) world.engine.Step();
  world.engine.StepFrames(90);
  ASSERT_GT(g.songTime, 1.0f);
  EXPECT_NEAR(display->fill->fillAmount, g.songTime / g.songLength, 1e-4f);
  g.RestartRun();
  world.engine.StepFrames(1);
  // Two frames' worth of the song is the most that may be filled right after a restart.
  EXPECT_LT(display->fill->fillAmount, 2.0f / 30 / g.songLength);
}

TEST_F(CustomRun, ARestartChoosesAChunkByLoudnessASecondLater) {
  ASSERT_TRUE(world.StepUntilRunning());
  auto& g = *world.controller;
  world.engine.StepFrames(30);
  g.RestartRun();
  // The restart must not subscribe a second time, or each detected beat would be handled twice.
  EXPECT_EQ(world.events->onBeat.ActualListeners(), 1u);
  EXPECT_EQ(world.spawner.magnitudeChoices, 1);
  // The choice is due after 30 frames. Checking at 29 and at 31 leaves a frame on either side for
  // rounding.
  world.engine.StepFrames(29);
  EXPECT_EQ(world.spawner.magnitudeChoices, 1);
  world.engine.StepFrames(2);
  EXPECT_EQ(world.spawner.magnitudeChoices, 2);
  EXPECT_EQ(world.spawner.sequenceChoices, 0);
}

TEST_F(CustomRun, ATournamentTakesItsChunksFromTheSequence) {
  world.level->tournamentMode = true;
  ASSERT_TRUE(world.StepUntilRunning());
  EXPECT_EQ(world.spawner.sequenceChoices, 1);
  EXPECT_EQ(world.spawner.magnitudeChoices, 0);
  // The intensity windows are not worked out for a tournament, so this upper edge stays at 0.
  EXPECT_EQ(world.SpawnerLevels()[1].maxMag, 0.0f);
}

TEST_F(CustomRun, DetectedBeatsNearTheTickRaiseTheConfidence) {
  ASSERT_TRUE(world.StepUntilRunning());
  auto& g = *world.controller;
  // A resync would set the beat timer back and spoil the positions that the beats below rely on.
  g.syncConfidence = 8;  // too sure of itself to resync
  world.engine.Step();
  Beat();  // just after the clock's tick
  EXPECT_EQ(g.syncConfidence, 9);
  while (g.beatTimer < 0.25f) world.engine.Step();
  Beat();  // in the middle of the beat
  // A beat near the tick adds 1 and one far from it takes off 3: 8, 9, 6, then 3 and 0 after the
  // next two.
  EXPECT_EQ(g.syncConfidence, 6);
  Beat();
  Beat();
  EXPECT_EQ(g.syncConfidence, 0);
}

TEST_F(CustomRun, AResyncIsArmedAtMostOncePerTenTicksAndOnlyWhenUnsure) {
  ASSERT_TRUE(world.StepUntilRunning());
  auto& g = *world.controller;
  while (g.initialising) world.engine.Step();
  world.StepToTick();
  ASSERT_TRUE(g.resyncPending);
  // An armed resync waits as a second listener for the next detected beat. That beat restarts the
  // clock and removes the listener again.
  EXPECT_EQ(world.events->onBeat.ActualListeners(), 2u);

  while (g.beatTimer < 0.3f) world.engine.Step();
  LogCapture log;
  Beat();
  EXPECT_TRUE(log.Contains("====Beat Sync Moment: "));
  EXPECT_TRUE(log.Contains("(beatDur: 500) BPM: 120"));
  EXPECT_EQ(g.beatTimer, 0.0f);
  EXPECT_TRUE(g.justResynced);
  EXPECT_FALSE(g.resyncPending);
  EXPECT_EQ(g.resyncCooldown, 10);
  EXPECT_EQ(world.events->onBeat.ActualListeners(), 1u);

  int ticks = 0;
  // The limit of 30 ticks ends the loop if no resync is ever armed; the check below then fails
  // instead of hanging.
  while (!g.resyncPending && ticks < 30) {
    world.StepToTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 10);

  // A confident clock is left alone.
  Beat();
  // The beat just sent used up the armed resync. Twelve ticks outlast the cooldown of ten, so only
  // the high confidence can be what holds the next one back.
  g.syncConfidence = 8;
  for (int i = 0; i < 12; ++i) world.StepToTick();
  EXPECT_FALSE(g.resyncPending);
}

}  // namespace
}  // namespace bb
