/*
 * Drives the game controller frame by frame in a simulated world and checks its beat clock, the
 * judging of strikes, the sync phase, the settings read at scene start, pausing and looping. Tests
 * of the clock start it at 120 bpm, a beat every half second, and then step to a tick, strike or
 * press a key. Tests of the scene start store their settings first, because the controller takes
 * them up by the end of its first Step. The world's fighter, spawner and call list record what the
 * controller asked of them, and the tests read those records beside the controller's own fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "play/game_controller.h"
#include "play/play_world.h"

namespace bb {
namespace {

using platform::LogCapture;
using platform::Prefs;
using test::PlayWorld;

// A frame of 1/27 s does not divide the half-second beat: 13.5 frames fit in it. The clock
// therefore has to carry the remainder into the next beat. If it restarted from zero at each tick,
// a beat would last 14 frames, about 0.519 s, and the hundredth would come near 51.9 s instead of
// 50.
TEST(BeatClock, TicksKeepTheMeanPeriodOverAHundredBeats) {
  for (const double frame : {1.0 / 30.0, 1.0 / 27.0, 1.0 / 240.0}) {
    PlayWorld world;
    world.MakeController();
    std::vector<double> ticks;
    world.spawner.onBeat = [&] { ticks.push_back(world.engine.time); };
    // The frame length is set before the clock starts, so that all the measured frames have it.
    // The cast holds only while the world runs on the headless backend.
    static_cast<platform::HeadlessBackend*>(world.engine.backend())->SetFrameSeconds(frame);
    world.RunBareClock(120);
    const double start = world.engine.time;
    while (ticks.size() < 100) world.engine.Step();
    // The first tick comes on the frame that reaches the first beat (0.5 s).
    EXPECT_GT(ticks.front() - start, 0.5 - frame) << frame;
    EXPECT_LE(ticks.front() - start, 0.5 + frame + 1e-6) << frame;
    // The hundredth at 50 s, within a frame.
    EXPECT_GT(ticks.back() - start, 50.0 - frame - 1e-4) << frame;
    // Rounding adds up over a hundred beats, so the slack here is 1e-4 against 1e-6 for the first
    // tick.
    EXPECT_LE(ticks.back() - start, 50.0 + frame + 1e-4) << frame;
  }
}

// Comparing the whole list checks the order and also catches an extra or repeated call within the
// tick.
TEST(BeatClock, ATickCountsDownTheBonusTicksAbilitiesThenSpawns) {
  PlayWorld world;
  world.RunBareClock(120);
  world.StepToTick();
  EXPECT_EQ(world.calls, (std::vector<std::string>{"CountDownBonus", "TickTimedAbilities", "OnBeat"}));
  EXPECT_EQ(world.controller->beatsPlayed, 1);
  EXPECT_EQ(world.beatCounter->text, "1");
}

// The start pause must use up none of the song: the clock runs and the metronome sounds, but song
// time and the beat count stay at zero.
TEST(BeatClock, StartPauseTicksOnlyClick) {
  PlayWorld world;
  world.RunBareClock(120);
  world.controller->initialising = true;
  for (int i = 0; i < 60; ++i) world.engine.Step();  // two seconds: four ticks
  EXPECT_TRUE(world.calls.empty());
  EXPECT_EQ(world.controller->beatsPlayed, 0);
  EXPECT_EQ(world.controller->songTime, 0.0f);
  EXPECT_TRUE(world.metronome->isPlaying());
}

// A strike counts for the beat it falls in, and the tick that closes the beat checks for it. The
// combo goes from 30 to 31 and survives one tick, then falls to its floor of 1, not 0, at the
// next.
TEST(BeatClock, ABeatWithoutActionBreaksTheCombo) {
  PlayWorld world;
  world.RunBareClock(120);
  world.StepToTick();
  world.controller->combo = 30;
  world.Strike();  // acting in a beat keeps the combo through its tick
  world.StepToTick();
  EXPECT_EQ(world.controller->combo, 31);
  world.StepToTick();  // a whole beat without an action
  EXPECT_EQ(world.controller->combo, 1);
}

TEST(BeatClock, MKeyMutesAndUnmutesTheMetronomeOnBuiltInLevels) {
  PlayWorld world;
  world.RunBareClock(120);
  world.metronome->SetVolume(0);
  world.engine.input().Tap("M");
  world.engine.StepFrames(2);
  EXPECT_FLOAT_EQ(world.metronome->volume(), 0.8f);
  world.engine.input().Tap("M");
  world.engine.StepFrames(2);
  EXPECT_FLOAT_EQ(world.metronome->volume(), 0.0f);
  // The volume is 0 at this point, so a key that still worked in custom mode would show up as 0.8.
  world.level->customMode = true;
  world.engine.input().Tap("M");
  world.engine.StepFrames(2);
  EXPECT_FLOAT_EQ(world.metronome->volume(), 0.0f);
}

// A strike late in a beat is credited to the beat ahead, since the current one already has its
// action. With a beat of 0.5 s the wait ends at 0.45 s. That strike is accepted, and the one right
// after the tick is refused because its beat was taken in advance.
TEST(BeatJudge, HardEarlyStrikeTakesTheNextBeat) {
  PlayWorld world;
  world.level->difficulty = Difficulty::Hard;
  world.RunBareClock(120);
  world.StepToTick();
  world.StepToTick();
  EXPECT_TRUE(world.Strike());  // first action just after the tick, a beat after nothing
  while (world.controller->beatTimer < 0.9f * 0.5f) world.engine.Step();
  EXPECT_TRUE(world.Strike());  // just before the coming tick
  world.StepToTick();
  EXPECT_FALSE(world.Strike());  // right after the tick: the beat is used up
}

TEST(SyncPhase, SixStrikesInARowStartTheSpawning) {
  PlayWorld world;
  world.RunBareClock(120);
  auto& g = *world.controller;
  // The phase is set up by hand, with the lock and the indicator, so that the checks at the end
  // can see all three cleared.
  g.syncPhase = true;
  world.fighter.locked = true;
  g.syncIndicator->SetActive(true);
  for (int i = 0; i < 5; ++i) {
    world.StepToTick();
    EXPECT_TRUE(world.Strike());
  }
  EXPECT_EQ(g.syncCount, 5);
  EXPECT_FLOAT_EQ(world.syncMeter->fillAmount, 5.0f / 6.0f);
  EXPECT_FALSE(world.Strike());  // a second action in the same beat is off the beat on Normal
  // The count is an unbroken row, not a total: one strike off the beat throws away the five before
  // it, and six new ones are needed.
  EXPECT_EQ(g.syncCount, 0);
  EXPECT_EQ(world.syncMeter->fillAmount, 0.0f);
  EXPECT_TRUE(g.syncPhase);

  for (int i = 0; i < 6; ++i) {
    world.StepToTick();
    EXPECT_TRUE(world.Strike());
  }
  EXPECT_FALSE(g.syncPhase);
  EXPECT_FALSE(world.fighter.locked);
  EXPECT_FALSE(g.syncIndicator->activeSelf());
  ASSERT_FALSE(world.spawner.pauseCalls.empty());
  EXPECT_EQ(world.spawner.pauseCalls.back(), std::make_pair(false, false));
}

TEST(SyncPhase, ASkippedBeatEmptiesTheMeter) {
  PlayWorld world;
  world.RunBareClock(120);
  auto& g = *world.controller;
  g.syncPhase = true;
  for (int i = 0; i < 3; ++i) {
    world.StepToTick();
    world.Strike();
  }
  EXPECT_EQ(g.syncCount, 3);
  // The first of these ticks closes the beat of the third strike, so only the second one ends an
  // empty beat and clears the count.
  world.StepToTick();
  world.StepToTick();
  EXPECT_EQ(g.syncCount, 0);
  EXPECT_EQ(world.syncMeter->fillAmount, 0.0f);
}

// The two settings have different scales: 0.5 gives -6 dB on Hit1 but -10 dB on Music. Values
// outside 0 to 1 are accepted too, and -0.2 is as silent as 0.
TEST(SceneStart, StoredSettings) {
  struct Case {
    const char* key;
    float value;
    const char* parameter;
    float db;
  };
  for (const Case& c : {Case{"SoundVolume", 0.5f, "Hit1", -6.0f}, Case{"SoundVolume", 0.0f, "Hit1", -80.0f},
                        Case{"SoundVolume", -0.2f, "Hit1", -80.0f}, Case{"SoundVolume", 1.7f, "Hit1", 5.0f},
                        Case{"MusicVolume", 0.5f, "Music", -10.0f}, Case{"MusicVolume", 2.0f, "Music", 0.0f},
                        Case{"MusicVolume", 0.0f, "Music", -80.0f}}) {
    PlayWorld world;
    Prefs::SetFloat(c.key, c.value);
    world.MakeController();
    world.engine.Step();
    // No case expects 1234, so a read that left the variable alone could not pass.
    float db = 1234;
    ASSERT_TRUE(world.mixer.GetFloat(c.parameter, db));
    EXPECT_FLOAT_EQ(db, c.db) << c.key << " " << c.value;
  }
}

// An absent setting leaves the mixer at 0 dB, and looking for a gamepad must not create the key.
TEST(SceneStart, MissingSettingsLeaveTheDefaults) {
  PlayWorld world;
  world.MakeController();
  world.engine.Step();
  float db = 1234;
  ASSERT_TRUE(world.mixer.GetFloat("Hit1", db));
  EXPECT_EQ(db, 0.0f);
  EXPECT_EQ(world.controller->inputDelay, 0.0f);
  EXPECT_FALSE(Prefs::HasKey("Gamepad"));
}

TEST(SceneStart, InputDelayIsReadInMilliseconds) {
  PlayWorld world;
  Prefs::SetFloat("InputDelay", 80);
  LogCapture log;
  world.MakeController();
  world.engine.Step();
  EXPECT_FLOAT_EQ(world.controller->inputDelay, 0.08f);
  EXPECT_TRUE(log.Contains("Input delay value: 80"));
}

// A stored "true" holds only while a pad is connected; without one it is written back as "false"
// and the touch controls show.
TEST(SceneStart, GamepadSettingFollowsTheConnectedPads) {
  {
    PlayWorld world;
    Prefs::SetString("Gamepad", "true");
    world.MakeController();
    world.engine.Step();
    EXPECT_EQ(Prefs::GetString("Gamepad"), "false");
    EXPECT_TRUE(world.controller->touchUI->activeSelf());
  }
  {
    PlayWorld world;
    Prefs::SetString("Gamepad", "true");
    // The pad is queued before the first Step, so it is known when the setting is checked.
    world.engine.input().QueueGamepadAdded(0, "Pad One");
    world.MakeController();
    LogCapture log;
    world.engine.Step();
    EXPECT_EQ(Prefs::GetString("Gamepad"), "true");
    EXPECT_FALSE(world.controller->touchUI->activeSelf());
    EXPECT_TRUE(world.controller->gamepadUI->activeSelf());
    EXPECT_TRUE(log.Contains("Pad One"));
  }
}

TEST(SceneStart, TestModePlaysTheTestClipWithEmptyLevelDocuments) {
  PlayWorld world;
  world.level->customMode = true;
  world.MakeController();
  auto& g = *world.controller;
  g.testMode = true;
  // 44100 x 3 samples at 44100 Hz make the three seconds expected as the song length below.
  g.testClip = platform::AudioClip::Create("test", 44100 * 3, 1, 44100);
  g.testBpm = 90;
  LogCapture log;
  world.engine.Step();
  EXPECT_TRUE(log.Contains("TEST level loading"));
  EXPECT_TRUE(log.Contains("Manual level loading"));
  EXPECT_FALSE(world.level->customMode);
  EXPECT_EQ(world.level->currentTrack.clip, g.testClip);
  ASSERT_TRUE(world.level->enemySet && world.level->chunkSet);
  EXPECT_TRUE(world.level->enemySet->intesityLevelList.empty());
  EXPECT_FLOAT_EQ(g.beatDuration, 60.0f / 90);
  EXPECT_FLOAT_EQ(g.songLength, 3);
}

TEST(Pause, EscapeTogglesThePauseMenuAndFreezesTheClock) {
  PlayWorld world;
  world.RunBareClock(120);
  auto& g = *world.controller;
  world.engine.StepFrames(3);
  g.OnEscapeKey();
  EXPECT_TRUE(g.paused);
  EXPECT_TRUE(g.pauseMenu->activeSelf());
  const float timer = g.beatTimer;
  const float song = g.songTime;
  // Forty frames are about 1.3 s, more than two beats, so a clock that kept running would have
  // ticked and filled the call list.
  world.engine.StepFrames(40);
  EXPECT_EQ(g.beatTimer, timer);
  EXPECT_EQ(g.songTime, song);
  EXPECT_TRUE(world.calls.empty());
  g.OnEscapeKey();
  EXPECT_FALSE(g.paused);
  EXPECT_FALSE(g.pauseMenu->activeSelf());
  world.engine.Step();
  EXPECT_GT(g.beatTimer, timer);
}

TEST(Pause, ReplayPauseButtonShowsItsSpriteAndIdlesThePlayer) {
  PlayWorld world;
  world.MakeController();
  auto& g = *world.controller;
  g.replayPauseButtonImage = world.progressBar;  // any image will do
  g.playSprite = "play";
  g.pauseSprite = "pause";
  g.OnReplayPauseButton();
  EXPECT_TRUE(g.paused);
  EXPECT_EQ(g.replayPauseButtonImage->picture, "pause");
  EXPECT_EQ(world.fighter.idles, 1);
  g.OnReplayPauseButton();
  EXPECT_FALSE(g.paused);
  EXPECT_EQ(g.replayPauseButtonImage->picture, "play");
  // Only pausing idles the player; resuming leaves the count at 1.
  EXPECT_EQ(world.fighter.idles, 1);
}

TEST(SongProgress, LoopSongRestartsInsteadOfEnding) {
  PlayWorld world;
  world.RunBareClock(120);
  auto& g = *world.controller;
  g.loopSong = true;
  g.songLength = 3;
  world.engine.StepFrames(100);  // past the song's end
  EXPECT_LT(g.songTime, 3.0f);
  EXPECT_FALSE(g.runEnded());
  // By now 250 frames, about 8.3 s, have passed, so the three-second song has wrapped more than
  // once.
  world.engine.StepFrames(150);
  EXPECT_FALSE(g.resultsScreen->activeSelf());
  EXPECT_FALSE(g.endBanner->activeSelf());
  EXPECT_TRUE(g.timerRunning);
}

}  // namespace
}  // namespace bb
