// The run around the fight as the game sets it up (HeadlessRun::SetUp, the
// shipped level 1): pause and restart, timers that stand still while paused,
// the stored volumes and bindings reaching the fight, and the local score
// table's name dialog at the end of a built-in level.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "combat/player_character.h"
#include "level/enemy_spawner.h"
#include "platform/audio_source.h"
#include "platform/headless/headless_backend.h"
#include "platform/prefs.h"
#include "platform/presentation.h"
#include "play/game_controller.h"
#include "shell/headless_run.h"
#include "play/level_manager.h"
#include "play/local_score_table.h"
#include "shell/main_action_scene.h"
#include "meta/results_screen.h"
#include "play/run_profile.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

using platform::Prefs;

class RunFlow : public ::testing::Test {
 protected:
  void SetUp() override { Prefs::Open(folder / "prefs.db"); }
  void TearDown() override {
    // The game's mixer lives as long as the process; the next test starts from its defaults.
    if (controller() && controller()->mixer) {
      controller()->mixer->ClearFloat("Music");
      controller()->mixer->ClearFloat("Hit1");
    }
    Prefs::Close();
  }

  void Start(RunRequest request = {}) {
    ASSERT_GT(HeadlessRun::SetUp(engine, request, false), 0);
    engine.Step();
  }

  GameController* controller() const { return MainActionScene::Parts().controller; }
  LevelManager& level() const { return *LevelManager::Instance; }
  platform::AudioSource& music() const { return *controller()->gameObject().GetComponent<platform::AudioSource>(); }

  // One frame of game time; frames of no game time while the analyser's worker (real time) is busy.
  void Frame() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!controller()->analyzer()->songReady() && std::chrono::steady_clock::now() < until) {
      engine.StepWithDelta(0);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    engine.Step();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60)); }
  bool FramesUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void Tap(const std::string& key) {
    engine.input().Tap(key);
    Frames(2);
  }

  test::TempFolder folder{"runflow"};
  platform::Engine engine{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
};

TEST_F(RunFlow, ARestartFromThePauseStartsTheMusicTheAnalyserAndItsEventsFromTheStart) {
  Start();
  GameController& g = *controller();
  ASSERT_TRUE(FramesUntil([&] { return g.analyzer()->CurrentTime() >= 20; }, 40));
  Tap(level().pauseKey);
  ASSERT_TRUE(g.paused);
  Seconds(0.5f);
  Tap(level().restartKey);
  ASSERT_FALSE(g.paused);
  ASSERT_TRUE(g.initialising);
  int beats = 0;
  g.events()->onBeat.AddListener([&beats](analysis::Beat) { ++beats; });
  Frame();
  // Two frames of play at most since the restart.
  EXPECT_LT(music().time(), 0.1f);
  EXPECT_LE(g.analyzer()->currentFrame(), 3);
  EXPECT_LE(beats, 1) << "the events replayed the song up to where it was paused";
}

// Timers that run on game time: each one, started and then paused for longer
// than it lasts, must still be running when the run resumes, and end after.
TEST_F(RunFlow, WhilePausedTheTimersOfTheRunStandStill) {
  RunRequest request;
  request.autoplay = true;  // strikes on every beat: no skipped beat brings the popup back
  Start(request);
  GameController& g = *controller();
  EnemySpawner& spawner = *MainActionScene::Parts().spawner;
  ASSERT_TRUE(FramesUntil([&] { return !g.initialising && !g.syncPhase; }, 40));
  struct Case {
    const char* timer;
    std::function<void()> start;
    std::function<bool()> running;
  };
  // The start pause comes last: its restart opens a new sync phase.
  const Case cases[] = {
      {"missed-beat popup", [&] { g.ComboBreak(true); }, [&] { return g.missedBeatPopup->activeSelf(); }},
      {"lane-speed restore", [&] { spawner.SpeedUpLanes(); }, [&] { return spawner.laneSpeed == spawner.fastLaneSpeed; }},
      {"start pause", [&] { Tap(level().restartKey); }, [&] { return g.initialising; }},
  };
  for (const Case& c : cases) {
    c.start();
    ASSERT_TRUE(c.running()) << c.timer;
    Tap(level().pauseKey);
    ASSERT_TRUE(g.paused) << c.timer;
    Seconds(4);  // longer than any of them: the start pause is 4 beats of 92 bpm, 2.6 s
    EXPECT_TRUE(c.running()) << c.timer << " ran on while paused";
    Tap(level().pauseKey);
    ASSERT_FALSE(g.paused) << c.timer;
    EXPECT_TRUE(FramesUntil([&] { return !c.running(); }, 4)) << c.timer << " never ended";
  }
}

TEST_F(RunFlow, NoMissedBeatPopupOutlivesARestart) {
  RunRequest request;
  request.autoplay = true;
  Start(request);
  GameController& g = *controller();
  ASSERT_TRUE(FramesUntil([&] { return !g.initialising && !g.syncPhase; }, 40));
  g.ComboBreak(true);
  ASSERT_TRUE(g.missedBeatPopup->activeSelf());
  Tap(level().pauseKey);
  Tap(level().restartKey);
  ASSERT_TRUE(g.initialising);
  EXPECT_FALSE(g.missedBeatPopup->activeSelf());
  Seconds(3);
  EXPECT_FALSE(g.missedBeatPopup->activeSelf());
}

TEST_F(RunFlow, StoredVolumesSetTheMixerAndSilenceMeansSilence) {
  Prefs::SetFloat("SoundVolume", 0.5f);
  Prefs::SetFloat("MusicVolume", 0);
  Start();
  GameController& g = *controller();
  ASSERT_NE(g.mixer, nullptr) << "the play scene gives the controller no mixer";
  float db = 0;
  ASSERT_TRUE(g.mixer->GetFloat("Music", db));
  EXPECT_EQ(db, -80);
  ASSERT_TRUE(g.mixer->GetFloat("Hit1", db));
  EXPECT_NEAR(db, -6, 1e-4);
  // The music player is the one the mixer silences; the metronome is an effect.
  ASSERT_NE(music().outputAudioMixerGroup, nullptr);
  EXPECT_EQ(music().outputAudioMixerGroup->Gain(), 0.0f);
  ASSERT_NE(g.metronome->outputAudioMixerGroup, nullptr);
  EXPECT_NEAR(g.metronome->outputAudioMixerGroup->Gain(), 0.5f, 0.01f);
}

// A run of level 1 of its own, on an engine of its own, up to the end of the start pause.
struct OwnRun {
  platform::Engine engine{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
  GameController* controller = nullptr;

  bool Start(const RunRequest& request = {}) {
    if (HeadlessRun::SetUp(engine, request, false) <= 0) return false;
    controller = MainActionScene::Parts().controller;
    return true;
  }
  bool PastStartPause() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((!controller->timerRunning || controller->initialising) && std::chrono::steady_clock::now() < until) {
      if (controller->analyzer()->songReady()) {
        engine.Step();
      } else {
        engine.StepWithDelta(0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    return !controller->initialising;
  }
};

// Each stored binding acts in the fight, and the default it replaced does not.
TEST(RunBindings, StoredKeyAndGamepadBindingsAreTheOnesThatAct) {
  test::TempFolder folder{"bindings"};
  Prefs::Open(folder / "prefs.db");
  struct Case {
    const char* setting;  // empty: the default bindings
    const char* stored;
    const char* press;     // a key, or "pad:" and a gamepad button
    const char* notPress;  // the binding it replaced, or nothing
    const char* effect;    // "strike", "pause" or "restart"
  };
  const Case cases[] = {
      {"leftKey", "A", "A", "LeftArrow", "strike"},
      {"rightKey", "D", "D", "RightArrow", "strike"},
      {"pauseKey", "P", "P", "Escape", "pause"},
      {"restartKey", "R", "R", "Return", "restart"},
      {"leftKey", "Banana", "LeftArrow", "", "strike"},  // names no key: the default stays
      {"", "", "pad:DPadLeft", "", "strike"},
      {"", "", "pad:Start", "", "pause"},
      {"", "", "pad:Back", "", "restart"},
      {"rightButton", "B", "pad:B", "pad:DPadRight", "strike"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " = " + c.stored + ", pressing " + c.press);
    Prefs::DeleteAll();
    if (*c.setting) Prefs::SetString(c.setting, c.stored);
    OwnRun run;
    ASSERT_TRUE(run.Start());
    run.engine.input().QueueGamepadAdded(1, "Test pad");
    ASSERT_TRUE(run.PastStartPause());
    run.engine.StepFrames(40);  // the next action is the first of its beat
    GameController& g = *run.controller;
    auto acts = [&](const std::string& what) {
      g.sinceAction = 10;
      g.beatsPlayed = 3;  // a restart sets it back to 0
      if (what.rfind("pad:", 0) == 0) {
        run.engine.input().QueueGamepadButton(1, what.substr(4), true);
        run.engine.StepFrames(1);
        run.engine.input().QueueGamepadButton(1, what.substr(4), false);
        run.engine.StepFrames(1);
      } else {
        run.engine.input().Tap(what);
        run.engine.StepFrames(2);
      }
      const std::string effect = c.effect;
      if (effect == "strike") return g.sinceAction < 0.1f;
      if (effect == "pause") return g.paused;
      return g.beatsPlayed == 0 && g.initialising;
    };
    if (*c.notPress) {
      EXPECT_FALSE(acts(c.notPress)) << c.notPress << " still acts";
    }
    EXPECT_TRUE(acts(c.press)) << c.press << " does nothing";
  }
  Prefs::Close();
}

TEST_F(RunFlow, TheEndOfABuiltInLevelAsksANameAndKeepsTheScoreTable) {
  platform::Presentation presentation(engine);  // routes the keys to the name field
  Start();
  GameController& g = *controller();
  ASSERT_FALSE(level().leaderboardName.empty());
  ASSERT_TRUE(FramesUntil([&] { return g.timerRunning && !g.initialising; }, 40));
  PlayerCharacter& fighter = *MainActionScene::Parts().fighter;
  fighter.score = 230;
  fighter.invulnerable = false;
  fighter.TakeDamage(true, 99);
  ASSERT_TRUE(g.runEnded());
  ASSERT_TRUE(FramesUntil([&] { return g.nameDialog->activeSelf(); }, 4)) << "no name dialog";
  Frames(2);
  ASSERT_TRUE(g.nameField->editing());
  // Q and M are letters of a name here, not the menu and the metronome.
  engine.input().QueueText("Quim");
  engine.input().QueueKeyDown("Q");
  Frame();
  engine.input().QueueKeyUp("Q");
  Frame();
  EXPECT_FALSE(engine.quitRequested());
  engine.input().Tap(level().restartKey);  // Return: ends the name
  Frames(2);
  EXPECT_FALSE(g.nameDialog->activeSelf());
  EXPECT_TRUE(g.runEnded()) << "the Return that saved the name also restarted the run";
  const auto table = LocalScoreTable::Load(level().levelName);
  ASSERT_TRUE(table && table->size() == 1u);
  EXPECT_EQ(table->front().name, "Quim");
  EXPECT_EQ(table->front().score, 230);
  const auto& rows = g.resultsScreen->GetComponent<ResultsScreen>()->localBoard->rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->nameLabel->text, "Quim");
  EXPECT_EQ(rows[0]->scoreLabel->text, "230");

  // A second run's name goes in order of score.
  Tap(level().restartKey);
  ASSERT_FALSE(g.runEnded());
  ASSERT_TRUE(FramesUntil([&] { return !g.initialising; }, 10));
  fighter.score = 90;
  fighter.invulnerable = false;
  fighter.TakeDamage(true, 99);
  ASSERT_TRUE(FramesUntil([&] { return g.nameDialog->activeSelf(); }, 4));
  Frames(2);
  engine.input().QueueText("Bo");
  Frame();
  Tap(level().restartKey);
  const auto both = LocalScoreTable::Load(level().levelName);
  ASSERT_TRUE(both && both->size() == 2u);
  EXPECT_EQ(both->front().score, 90);
  EXPECT_EQ(both->back().score, 230);
}

// The built-in player is asked no name, unless the player asked to keep what it earns.
TEST(RunNameDialog, NoNameIsAskedOfTheBuiltInPlayerOrOnRelax) {
  test::TempFolder folder{"noname"};
  Prefs::Open(folder / "prefs.db");
  struct Case {
    const char* what;
    bool autoplay;
    bool keepProgress;
    Difficulty difficulty;
    bool asked;
  };
  for (const Case& c : {Case{"autoplay", true, false, Difficulty::Normal, false},
                        Case{"relax", false, false, Difficulty::Relax, false},
                        Case{"autoplay, progress kept", true, true, Difficulty::Normal, true},
                        Case{"relax, progress kept", true, true, Difficulty::Relax, false}}) {
    OwnRun run;
    RunRequest request;
    request.autoplay = c.autoplay;
    request.keepProgress = c.keepProgress;
    request.difficulty = c.difficulty;
    ASSERT_TRUE(run.Start(request)) << c.what;
    run.engine.StepFrames(2);
    run.controller->LoseRun();  // on Relax the fighter cannot die
    run.engine.StepFrames(60 * 4);
    EXPECT_TRUE(run.controller->resultsScreen->activeSelf()) << c.what;
    EXPECT_EQ(run.controller->nameDialog->activeSelf(), c.asked) << c.what;
  }
  Prefs::Close();
}

// Nobody's own run reads the player's settings from a copy; the player's own
// run writes the store itself.
TEST(RunProfileStore, ACopyReadsTheSettingsAndKeepsWhatTheRunWritesOutOfTheProfile) {
  test::TempFolder folder{"profile"};
  const auto store = folder / "prefs.db";
  Prefs::Open(store);
  Prefs::SetString("leftKey", "A");
  Prefs::SetInt("PLAYER_EXP", 40);
  Prefs::Close();
  {
    const RunProfile run(store, true);
    ASSERT_TRUE(run.scratch());
    EXPECT_EQ(Prefs::GetString("leftKey"), "A");
    EXPECT_EQ(Prefs::GetInt("PLAYER_EXP"), 40);
    Prefs::SetInt("PLAYER_EXP", 900);
    Prefs::SetString("copper_rain", "true");
  }
  Prefs::Open(store);
  EXPECT_EQ(Prefs::GetInt("PLAYER_EXP"), 40);
  EXPECT_FALSE(Prefs::HasKey("copper_rain"));
  Prefs::Close();
  {
    const RunProfile run(store, false);
    EXPECT_FALSE(run.scratch());
    Prefs::SetInt("PLAYER_EXP", 900);
  }
  Prefs::Open(store);
  EXPECT_EQ(Prefs::GetInt("PLAYER_EXP"), 900);
  Prefs::Close();

  // No profile yet: the copy starts empty and none is made for the player.
  const auto none = folder / "fresh" / "prefs.db";
  {
    const RunProfile run(none, true);
    Prefs::SetInt("PLAYER_EXP", 5);
  }
  EXPECT_FALSE(std::filesystem::exists(none));
}

}  // namespace
}  // namespace bb
