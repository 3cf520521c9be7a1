// The tutorial in its own scene as the game builds it (the play scene's
// controller, spawner, fighter and strike zone with the Tutorial on top), run
// headless on a short click track: the steps' locks, panels, goals and
// timing, OnDeath, the music filter's fades frame by frame, and TutorialStep.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "play/main_action_config.h"
#include "play/play_hud.h"
#include "play/play_world.h"
#include "level/scene_names.h"
#include "play/tutorial.h"
#include "shell/tutorial_scene.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class TutorialPlay : public ::testing::Test {
 protected:
  test::TempFolder folder{"tutorial"};
  platform::Engine engine{std::make_unique<platform::HeadlessBackend>(kFrame)};
  platform::LogCapture log;
  LevelManager* level = nullptr;
  Tutorial* tutorial = nullptr;
  std::vector<std::string> menuLoads;

  void SetUp() override {
    platform::Prefs::Open(folder / "prefs.db");
    const auto config = MainActionConfig::Load();
    ASSERT_TRUE(config);
    TutorialScene::Register(engine, *config, false);
    engine.RegisterScene(scenes::kLevelSelection, [this](platform::Engine&) { menuLoads.push_back("menu"); });
    level = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
  }
  void TearDown() override { platform::Prefs::Close(); }

  // The tutorial on a click track at 120 bpm; true once its song plays and step 1 is up.
  bool Start() {
    level->StartTutorial(test::ClickTrack("tutorial", 40, 120), 120);
    tutorial = TutorialScene::Current();
    if (!tutorial) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (tutorial->step == 0 && std::chrono::steady_clock::now() < until) {
      Frame();
      if (tutorial->step == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return tutorial->step == 1;
  }

  // One frame; while the song is still being analysed no game time passes.
  void Frame() {
    const GameController* controller = GameController::Instance;
    const auto* analyzer = controller ? controller->analyzer() : nullptr;
    if (analyzer && !analyzer->songReady()) {
      engine.StepWithDelta(0);
      return;
    }
    engine.Step();
  }
  void Seconds(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) Frame();
  }
  // A key pressed through the input layer: down on the next frame, read there.
  void Press(const std::string& key) {
    engine.input().Tap(key);
    Frame();
  }
  // Waits out the input lock, then presses.
  void Continue(const std::string& key) {
    for (int i = 0; i < 400 && tutorial->inputLocked; ++i) Frame();
    Press(key);
    Frame();
  }
  // Starts a step with an instruction a second in, and continues past it with Right.
  void Practise(void (Tutorial::*start)()) {
    (tutorial->*start)();
    Seconds(1.0);
    Continue(level->rightKey);
  }
  GameController& controller() { return *GameController::Instance; }
  PlayerCharacter& fighter() { return *PlayerCharacter::Instance; }
  StrikeZone& zone() { return *StrikeZone::Instance; }
  EnemySpawner& spawner() { return *EnemySpawner::Instance; }

  // The order in which `lines` were logged; -1 for one never logged.
  std::vector<int> Order(const std::vector<std::string>& lines) const {
    const auto logged = log.Lines();
    std::vector<int> at;
    for (const std::string& line : lines) {
      int found = -1;
      for (size_t i = 0; i < logged.size(); ++i) {
        if (logged[i].text == line) {
          found = static_cast<int>(i);
          break;
        }
      }
      at.push_back(found);
    }
    return at;
  }
};

bool Increasing(const std::vector<int>& at) {
  for (size_t i = 0; i < at.size(); ++i) {
    if (at[i] < 0 || (i > 0 && at[i] <= at[i - 1])) return false;
  }
  return true;
}

TEST_F(TutorialPlay, StepOneIsTheIntroWithEveryMoveLockedAndTheSpawnerStopped) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(controller().loopSong);
  EXPECT_FALSE(controller().syncPhase) << "the tutorial has no sync phase";
  EXPECT_TRUE(controller().analyzer()->ignoreEndOfSong);
  EXPECT_TRUE(fighter().ignoreDamage);
  EXPECT_TRUE(fighter().noDeathSlowdown);
  EXPECT_TRUE(fighter().lockLeft && fighter().lockRight && fighter().lockUp && fighter().lockDown);
  EXPECT_TRUE(spawner().spawnPaused);
  EXPECT_EQ(spawner().laneSpeed, 0);
  EXPECT_TRUE(tutorial->introPanel->activeSelf());
  EXPECT_FALSE(tutorial->comboPanel->activeSelf());
  EXPECT_FALSE(tutorial->comboDisplay->activeSelf());
  EXPECT_TRUE(tutorial->inputLocked);
  EXPECT_TRUE(log.Contains("StartStep1"));
}

// No enemy comes in step 1: the combo is built by charging on the beat alone.
TEST_F(TutorialPlay, StepOneEndsAtComboTwentyWithNoEnemySpawned) {
  ASSERT_TRUE(Start());
  Continue(level->rightKey);
  ASSERT_TRUE(tutorial->comboTracking);
  EXPECT_FALSE(fighter().lockUp) << "only up is unlocked";
  EXPECT_TRUE(fighter().lockLeft && fighter().lockRight && fighter().lockDown);
  EXPECT_TRUE(tutorial->comboPanel->activeSelf());
  EXPECT_FALSE(tutorial->introPanel->activeSelf());
  // A press of up at every beat tick, once the start pause is over.
  float lastTimer = 0;
  bool sawHalf = false;
  for (int frame = 0; frame < 60 * 30 && tutorial->step == 1; ++frame) {
    const bool ticked = controller().beatTimer < lastTimer;
    lastTimer = controller().beatTimer;
    if (ticked && !controller().initialising) engine.input().Tap(level->upKey);
    Frame();
    if (tutorial->step == 1 && controller().combo == 10) sawHalf = std::fabs(tutorial->comboFill->fillAmount - 0.5f) < 1e-6f;
    EXPECT_EQ(spawner().leftLane.size() + spawner().rightLane.size(), 0u);
  }
  ASSERT_EQ(tutorial->step, 2);
  EXPECT_TRUE(sawHalf) << "the fill shows combo / 20";
  EXPECT_GE(controller().combo, 20);
  EXPECT_EQ(tutorial->completedSteps, std::vector<std::string>{"Step1"});
  EXPECT_TRUE(Increasing(Order({"OnStep1Continue", "OnStep1Ended", "StartStep2"})));
  EXPECT_FALSE(tutorial->comboDisplay->activeSelf());
}

// The continue action of step 2 a second after it starts meets the panel's new lock.
TEST_F(TutorialPlay, RightOneSecondAfterStepTwoStartsIsIgnored) {
  ASSERT_TRUE(Start());
  Seconds(3);  // the start pause, so the fighter reads its keys
  tutorial->StartStep2();
  EXPECT_FALSE(spawner().spawnPaused) << "the chunk's first enemies set off";
  Seconds(1.0);
  ASSERT_TRUE(log.Contains("WaitAndPauseStep2"));
  ASSERT_TRUE(tutorial->step2Panel->activeSelf());
  Press(level->rightKey);
  Frame();
  EXPECT_FALSE(log.Contains("OnStep2Continue"));
  EXPECT_TRUE(tutorial->waitStep2Continue);
  // The step's own lock ends 1.5 s after its start; the panel's lasts to 2.5 s.
  Seconds(0.8);
  EXPECT_TRUE(tutorial->inputLocked);
  Seconds(0.8);
  EXPECT_FALSE(tutorial->inputLocked);
  Press(level->rightKey);
  Frame();
  EXPECT_TRUE(log.Contains("OnStep2Continue"));
  EXPECT_FALSE(tutorial->step2Panel->activeSelf());
  EXPECT_FALSE(spawner().spawnPaused);
}

// Goals on kills are "more than": 10, 6, 5 and 11 kills are needed.
TEST_F(TutorialPlay, KillGoalsNeedMoreThanTheirNumber) {
  ASSERT_TRUE(Start());
  Seconds(3);
  struct Case {
    const char* step;
    std::function<void()> start;
    std::function<void()> toPractice;
    int needed;
    int nextStep;
    const char* done;
  };
  const std::vector<Case> cases = {
      {"2", [this] { tutorial->StartStep2(); },
       [this] {
         Seconds(1.0);
         Continue(level->rightKey);
         // The chunk's first enemy walks into reach.
         for (int i = 0; i < 60 * 20 && !tutorial->reachZonePanel->activeSelf(); ++i) Frame();
         ASSERT_TRUE(tutorial->reachZonePanel->activeSelf());
         EXPECT_TRUE(spawner().spawnPaused);
         EXPECT_TRUE(log.Contains("OnStep2RzEntered"));
         Continue(level->leftKey);
       },
       10, 3, "Step2"},
      {"4", [this] { Practise(&Tutorial::StartStep4); }, [] {}, 6, 42, "Step4"},
      {"4-2", [this] { Practise(&Tutorial::StartStep4_2); }, [] {}, 5, 5,
       "Step4_2"},
      {"5", [this] { Practise(&Tutorial::StartStep5); }, [] {}, 11, 5, "Step5"},
  };
  for (const Case& c : cases) {
    tutorial->completedSteps.clear();
    c.start();
    EXPECT_EQ(controller().kills, 0) << c.step << ": kills start from 0";
    c.toPractice();
    controller().kills = c.needed - 1;
    Seconds(0.2);
    EXPECT_TRUE(tutorial->completedSteps.empty()) << c.step << " ended at " << c.needed - 1 << " kills";
    controller().kills = c.needed;
    Frame();
    EXPECT_EQ(tutorial->completedSteps, std::vector<std::string>{c.done}) << c.step;
    EXPECT_EQ(tutorial->step, c.nextStep) << c.step;
  }
  EXPECT_TRUE(tutorial->completed);
  // The end of a step is logged after the start of the next.
  EXPECT_TRUE(Increasing(Order({"StartStep4_2", "Step 4 Ended"})));
  EXPECT_TRUE(Increasing(Order({"StartStep5", "Step 4_2 Ended"})));
}

TEST_F(TutorialPlay, DeathInStepFourTwoRestartsThatStepWithNoKills) {
  ASSERT_TRUE(Start());
  Seconds(3);
  Practise(&Tutorial::StartStep4);
  controller().kills = 6;
  Frame();
  ASSERT_EQ(tutorial->step, 42);
  EXPECT_EQ(tutorial->pulseAnimator->currentState(), "New State") << "no charge pulse against armour";
  Seconds(1.0);
  Continue(level->rightKey);
  ASSERT_TRUE(tutorial->waitStep4_2Kills);
  controller().kills = 3;
  fighter().health = 1;
  zone().extraReachLeft = 60;
  tutorial->deathPanel->SetActive(true);
  log.Clear();
  Press("Return");
  EXPECT_FALSE(tutorial->deathPanel->activeSelf());
  EXPECT_EQ(tutorial->step, 42);
  EXPECT_EQ(controller().kills, 0);
  EXPECT_EQ(fighter().health, fighter().maxHealth);
  EXPECT_EQ(log.Count("StartStep4_2"), 1u);
  EXPECT_EQ(log.Count("StartStep4"), 1u) << "only 4-2 started again (its line holds StartStep4)";
  EXPECT_FALSE(tutorial->waitStep4_2Kills) << "the restarted step waits for its panel again";
  Seconds(1.0);
  EXPECT_TRUE(tutorial->step4_2Panel->activeSelf());
  EXPECT_TRUE(tutorial->waitStep4_2Continue);
  EXPECT_EQ(log.Count("WaitAndPauseStep4_2"), 1u);
}

TEST_F(TutorialPlay, OnDeathBeforeTheFirstStepDoesNothing) {
  level->StartTutorial(test::ClickTrack("tutorial", 20, 120), 120);
  tutorial = TutorialScene::Current();
  ASSERT_TRUE(tutorial);
  Frame();
  ASSERT_EQ(tutorial->step, 0);
  tutorial->OnDeath();
  EXPECT_EQ(tutorial->step, 0);
  EXPECT_FALSE(log.Contains("StartStep"));
}

TEST_F(TutorialPlay, CompletionIsStoredBeforeTheLastRightWhichLeadsToTheMenu) {
  ASSERT_TRUE(Start());
  Seconds(3);
  Practise(&Tutorial::StartStep5);
  controller().kills = 11;
  Frame();
  EXPECT_EQ(platform::Prefs::GetString("TutorialCompleted"), "true");
  EXPECT_TRUE(tutorial->completionPanel->activeSelf());
  EXPECT_EQ(engine.activeScene(), scenes::kTutorialSceneNew);
  EXPECT_TRUE(menuLoads.empty());
  Continue(level->rightKey);
  EXPECT_EQ(engine.activeScene(), scenes::kLevelSelection);
  EXPECT_EQ(menuLoads.size(), 1u);
}

// The cutoff of the music's filter, frame by frame at 60 frames a second.
TEST_F(TutorialPlay, TheFilterClosesAndOpensOverATenthOfASecondFrameByFrame) {
  ASSERT_TRUE(Start());
  // Step 1 closed it as it started; replay the fade from the start.
  tutorial->FadeFilter(false);
  std::vector<float> closing;
  for (int i = 0; i < 10; ++i) {
    Frame();
    closing.push_back(tutorial->musicFilter->cutoffFrequency);
  }
  const float step = 16000.0f * static_cast<float>(kFrame) / 0.12f;  // 2222.2 Hz a frame
  for (int k = 1; k <= 7; ++k) EXPECT_NEAR(closing[k - 1], 19000 - k * step, 0.5f) << "frame " << k;
  EXPECT_FLOAT_EQ(closing[7], 3000);
  EXPECT_FLOAT_EQ(closing[9], 3000);
  EXPECT_FALSE(tutorial->filterClosing) << "the fade stops once past 0.12 s";
  while (tutorial->inputLocked) Frame();
  Press(level->rightKey);  // OnStep1Continue opens it, in the frame the key is read
  ASSERT_TRUE(tutorial->filterOpening);
  std::vector<float> opening{tutorial->musicFilter->cutoffFrequency};
  for (int i = 0; i < 9; ++i) {
    Frame();
    opening.push_back(tutorial->musicFilter->cutoffFrequency);
  }
  for (int k = 1; k <= 7; ++k) EXPECT_NEAR(opening[k - 1], 3000 + k * step, 0.5f) << "frame " << k;
  EXPECT_FLOAT_EQ(opening[7], 19000);
  EXPECT_FALSE(tutorial->filterOpening);
}

// A fade started during another takes over: continuing while a panel's fade is
// still closing opens the music (and a panel shown while it opens muffles it).
TEST_F(TutorialPlay, AFadeStartedDuringAnotherTakesOver) {
  ASSERT_TRUE(Start());
  Seconds(0.5);
  for (const bool open : {true, false}) {
    tutorial->FadeFilter(!open);
    Frame();
    Frame();
    tutorial->FadeFilter(open);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(tutorial->musicFilter->cutoffFrequency, open ? 19000 : 3000) << open;
  }
  EXPECT_FALSE(tutorial->filterOpening || tutorial->filterClosing);
}

TEST_F(TutorialPlay, TheRestartKeyStartsTheCurrentStepAgain) {
  ASSERT_TRUE(Start());
  Seconds(3);
  tutorial->StartStep3();
  Continue(level->downKey);
  ASSERT_TRUE(tutorial->waitStep3Zone);
  log.Clear();
  Press(level->restartKey);
  EXPECT_EQ(tutorial->step, 3);
  EXPECT_TRUE(tutorial->step3Panel->activeSelf());
  EXPECT_TRUE(tutorial->waitStep3Continue);
  EXPECT_EQ(log.Count("StartStep3"), 1u);
  EXPECT_TRUE(controller().loopSong) << "the restarted run keeps looping its song";
}

// The song starts over at its end, and its last seconds do not stop the spawner
// as they do before a run's end.
TEST_F(TutorialPlay, TheSongLoopsAndKeepsSpawningThroughItsLastSeconds) {
  ASSERT_TRUE(Start());
  Seconds(3);
  Practise(&Tutorial::StartStep5);
  ASSERT_FALSE(spawner().spawnPaused);
  controller().songTime = controller().songLength - 3;
  Seconds(1.0);
  EXPECT_FALSE(spawner().spawnPaused);
  Seconds(2.5);
  EXPECT_LT(controller().songTime, 1.0f) << "the song started over";
  EXPECT_FALSE(controller().runEnded());
  EXPECT_FALSE(controller().resultsScreen->activeSelf());
  EXPECT_FALSE(spawner().spawnPaused);
}

// The tutorial runs among the menus: the menu key while paused goes back to the main menu.
TEST_F(TutorialPlay, TheMenuKeyWhilePausedGoesBackToTheMainMenu) {
  ASSERT_TRUE(Start());
  Seconds(3);
  Press(level->pauseKey);
  ASSERT_TRUE(controller().paused);
  EXPECT_NE(PlayKeys::PauseHelp().find("Q: back to menu"), std::string::npos) << PlayKeys::PauseHelp();
  Press("Q");
  Frame();
  EXPECT_EQ(engine.activeScene(), scenes::kLevelSelection);
  EXPECT_FALSE(engine.quitRequested()) << "the game goes on";
}

TEST_F(TutorialPlay, StepThreeEndsWhenTheReachIsAtItsWidest) {
  ASSERT_TRUE(Start());
  Seconds(3);
  tutorial->StartStep3();
  Continue(level->downKey);
  ASSERT_FALSE(fighter().lockDown);
  zone().extraReachLeft = zone().Cap() - zone().baseReachLeft - zone().reachStep;
  Frame();
  EXPECT_EQ(tutorial->step, 3) << "a step short of the limit";
  zone().Widen();
  Frame();
  EXPECT_EQ(tutorial->step, 4);
  EXPECT_TRUE(Increasing(Order({"OnStep3Continue", "OnStep3Ended", "StartStep4"})));
  EXPECT_EQ(tutorial->completedSteps, std::vector<std::string>{"Step3"});
  // Step 4 pulses the charge gauge at the song's tempo and shrinks the reach two steps a second later.
  ASSERT_TRUE(tutorial->pulseAnimator);
  EXPECT_EQ(tutorial->pulseAnimator->currentState(), "blastbeat_tutor");
  EXPECT_FLOAT_EQ(tutorial->pulseAnimator->speed, 1.0f);
  const float wide = zone().extraReachLeft;
  Seconds(1.0);
  EXPECT_FLOAT_EQ(zone().extraReachLeft, wide - 2 * zone().reachStep);
  EXPECT_TRUE(fighter().lockLeft && !fighter().lockRight && fighter().lockUp && fighter().lockDown);
}

TEST_F(TutorialPlay, PanelsNameThePlayersOwnKeysAndTheTouchButtons) {
  ASSERT_TRUE(platform::Localization::SwitchLanguage("EN"));
  level->rightKey = "D";
  level->leftKey = "A";
  level->downKey = "S";
  ASSERT_TRUE(Start());
  const auto text = [](platform::GameObject* panel, const char* part) {
    for (platform::GameObject* child : panel->children()) {
      if (child->name() == part) return child->GetComponent<platform::Label>()->text;
    }
    return std::string();
  };
  EXPECT_EQ(text(tutorial->introPanel, "keys"), "D or the right strike button: continue");
  EXPECT_EQ(text(tutorial->reachZonePanel, "keys"), "A or the left strike button: continue");
  EXPECT_NE(text(tutorial->reachZonePanel, "text").find("strike left with A"), std::string::npos);
  EXPECT_NE(text(tutorial->step3Panel, "text").find("Boost with S"), std::string::npos);
  for (platform::GameObject* panel : {tutorial->introPanel, tutorial->step2Panel, tutorial->step4Panel,
                                      tutorial->step4_2Panel, tutorial->step5Panel, tutorial->completionPanel,
                                      tutorial->deathPanel}) {
    EXPECT_EQ(text(panel, "text").find("#!#"), std::string::npos) << panel->name();
    EXPECT_EQ(text(panel, "text").find('{'), std::string::npos) << panel->name() << " left a placeholder";
  }
  // The continue key acts; the old binding does not.
  Seconds(1.6);
  Press("RightArrow");
  Frame();
  EXPECT_TRUE(tutorial->waitStep1Continue);
  Press("D");
  Frame();
  EXPECT_TRUE(tutorial->comboTracking);
}

TEST_F(TutorialPlay, TheFourChunksComeFromTheScenesFileInStepOrder) {
  ASSERT_TRUE(Start());
  const auto kinds = [](const EnemyChunk& chunk, bool* leftOnly) {
    int count = 0;
    *leftOnly = true;
    for (const BeatSpawnInfo& beat : chunk.spawnList) {
      for (const SpawnInfo& info : beat.enemies) {
        ++count;
        *leftOnly = *leftOnly && info.isLeft;
      }
    }
    return count;
  };
  bool leftOnly = false;
  // Each chunk is played once: it holds more enemies than its goal needs.
  EXPECT_GT(kinds(tutorial->step2Chunk, &leftOnly), 10);
  EXPECT_TRUE(leftOnly) << "step 2 keeps the right strike locked";
  EXPECT_GT(kinds(tutorial->step4Chunk, &leftOnly), 6);
  EXPECT_GT(kinds(tutorial->step4_2Chunk, &leftOnly), 5);
  EXPECT_GT(kinds(tutorial->step5Chunk, &leftOnly), 11);
  EXPECT_FALSE(leftOnly);
}

// ---- TutorialStep ------------------------------------------------------------

TEST_F(TutorialPlay, TutorialStepGoalsEndOnceAndSyncNever) {
  ASSERT_TRUE(Start());
  struct Case {
    GoalKind kind;
    std::function<void(float)> set;
    bool ends;
  };
  const std::vector<Case> cases = {
      {GoalKind::enemiesKilled, [this](float v) { controller().kills = static_cast<int>(v); }, true},
      {GoalKind::reachZoneSize, [this](float v) { zone().extraReachLeft = v; }, true},
      {GoalKind::scoreHitted, [this](float v) { fighter().score = static_cast<int>(v); }, true},
      {GoalKind::syncHitted, [this](float v) { controller().syncCount = static_cast<int>(v); }, false},
  };
  for (const Case& c : cases) {
    auto* step = engine.CreateObject("step")->AddComponent<TutorialStep>();
    step->goalKind = c.kind;
    step->goalValue = 40;
    c.set(39);
    log.Clear();
    Frame();
    EXPECT_FALSE(step->ended) << static_cast<int>(c.kind);
    c.set(40);
    Frame();
    Frame();
    EXPECT_EQ(step->ended, c.ends) << static_cast<int>(c.kind);
    EXPECT_EQ(log.Count("-------STEP ENDED-----"), c.ends ? 1u : 0u) << static_cast<int>(c.kind);
    c.set(0);
    engine.Destroy(&step->gameObject());
    Frame();
  }
}

TEST_F(TutorialPlay, TutorialStepPlaysItsAnimatorsAtTheTempoAndHandsOverItsChunk) {
  ASSERT_TRUE(Start());
  auto* object = engine.CreateObject("step");
  auto* step = object->AddComponent<TutorialStep>();
  auto* animated = engine.CreateObject("pulse", object);
  engine.CreateObject("frame", animated)->AddComponent<platform::Image>();
  auto* animator = animated->AddComponent<platform::Animator>("animations/tutorial/graph");
  animated->SetActive(false);
  step->animators = {animator, nullptr};
  step->chunk = tutorial->step5Chunk;
  Frame();
  step->Play(92);
  EXPECT_TRUE(fighter().inputDisabled);
  EXPECT_TRUE(animated->activeSelf());
  EXPECT_FLOAT_EQ(animator->speed, 92.0f / 120.0f);
  EXPECT_EQ(animator->GetInteger("enableTrigger"), 1);
  animator->Play("blastbeat_tutor");
  step->Reset();
  EXPECT_EQ(animator->GetInteger("enableTrigger"), 0);
  EXPECT_EQ(animator->currentState(), "New State");
  step->Chunk();
  EXPECT_TRUE(spawner().chunkFromTutorial);
  ASSERT_TRUE(spawner().currentChunk);
  EXPECT_EQ(spawner().currentChunk->spawnList.size(), tutorial->step5Chunk.spawnList.size());
  step->FilterClose();
  EXPECT_TRUE(tutorial->filterClosing);
  step->FilterOpen();
  EXPECT_FALSE(fighter().inputDisabled);
  EXPECT_TRUE(tutorial->filterOpening);
}

}  // namespace
}  // namespace bb
