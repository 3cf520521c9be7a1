/*
 * Runs the tutorial as a chain of steps, 1, 2, 3, 4, 4-2 and 5, driven by wait flags that Update
 * polls. A step typically hands out enemies, pauses with an instruction, waits for a continue
 * action, then watches a goal such as kills, combo or zone size. Reaching the goal starts the next
 * step, and BeginStep clears the flags of the one before. The music filter closes while an
 * instruction shows and opens on continue. TutorialStep is a separate piece that drives animators
 * and watches a single goal value.
 */
#include "play/tutorial.h"

#include <algorithm>

#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/prefs.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "level/scene_names.h"

namespace bb {

using platform::Log;
using platform::TouchAction;
using platform::TouchUI;

namespace {

// A binding that is empty or "None" stands for no key, so it must not reach the input queries.
bool Bound(const std::string& name) { return !name.empty() && name != "None"; }

}  // namespace

Tutorial::~Tutorial() {
  // Another Tutorial may have registered itself in the meantime; its pointer must survive this
  // one's end.
  if (Instance == this) Instance = nullptr;
}

void Tutorial::Awake() { Instance = this; }

void Tutorial::Start() {
  // References the scene has already set are kept; the rest fall back to the shared instances.
  // Those still null are tolerated by the steps, which check before use.
  if (!controller) controller = GameController::Instance;
  if (!spawner) spawner = EnemySpawner::Instance;
  if (!player) player = PlayerCharacter::Instance;
  if (!zone) zone = StrikeZone::Instance;
  TouchUI::CanInput = TouchUI::CanUp = TouchUI::CanDown = TouchUI::CanLeft = TouchUI::CanRight = true;
  if (musicFilter) musicFilter->cutoffFrequency = kFilterOpenHz;
  StartRoutine(StartAfterHalfSecond());
  if (showAdvert) showAdvert();
}

platform::Routine Tutorial::StartAfterHalfSecond() {
  co_await platform::WaitSeconds(0.5f);
  StartStep1();
}

// ---- steps -------------------------------------------------------------------

void Tutorial::LockInput() {
  // Holds back ContinueActions alone; the goal tests and the filter go on. The earlier unlock
  // timer is stopped first, or it would end the new lock too soon.
  inputLocked = true;
  StopRoutine(unlock_);
  unlock_ = StartRoutine(UnlockInput());
}

platform::Routine Tutorial::UnlockInput() {
  co_await platform::WaitSeconds(kInputLockSeconds);
  inputLocked = false;
}

// Every wait flag has to be listed here, or a step restarted after a death could react to a flag
// left from its earlier attempt.
void Tutorial::ClearWaits() {
  waitStep1Continue = comboTracking = false;
  waitStep2Continue = waitStep2Reach = waitStep2Continue2 = waitStep2Kills = false;
  waitStep3Continue = waitStep3Zone = false;
  waitStep4Continue = waitStep4Kills = false;
  waitStep4_2Continue = waitStep4_2Kills = false;
  waitStep5Continue = waitStep5Kills = false;
  waitLeave = false;
}

// The common start of every step. A step started again (OnDeath) begins from
// nothing: what the interrupted one awaited, and its pending pause, are dropped.
void Tutorial::BeginStep(int number, const char* line) {
  ClearWaits();
  // Without this, a pause still pending from the interrupted attempt would show its instruction
  // and lock moves in the middle of the new one.
  StopRoutine(waitAndPause_);
  // The charge gauge pulses for step 4 alone: armour (4-2) wants no charge.
  if (pulseAnimator && number != 4) pulseAnimator->Play("New State");
  LockInput();
  // OnDeath reads this number to know which step to start again.
  step = number;
  Log::Info(line);
}

void Tutorial::Locks(bool left, bool right, bool up, bool down) {
  if (!player) return;
  player->lockLeft = left;
  player->lockRight = right;
  player->lockUp = up;
  player->lockDown = down;
}

void Tutorial::SetPaused(bool paused) {
  if (spawner) spawner->SetSpawnPaused(paused, false);
}

void Tutorial::Show(platform::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void Tutorial::ShowBorders(bool shown) {
  if (!zone) return;
  Show(zone->leftBorder, shown);
  Show(zone->rightBorder, shown);
}

// Kills are counted per step, so the counter is reset before the new chunk goes out. Otherwise the
// ten kills of step 2 would already satisfy the six that step 4 asks for.
void Tutorial::HandOut(const EnemyChunk& chunk) {
  if (controller) controller->ResetKills();
  if (spawner) spawner->SetChunk(chunk);
  SetPaused(false);
  ShowBorders(true);
}

void Tutorial::StartStep1() {
  BeginStep(1, "StartStep1");
  if (controller) controller->loopSong = true;
  if (player) {
    // Step 1 is practice for the combo: damage is ignored, spawning is paused and the moves are
    // locked until its introduction is continued.
    player->ignoreDamage = true;
    player->noDeathSlowdown = true;
  }
  FadeFilter(false);
  Show(comboPanel, false);
  Show(comboDisplay, false);
  if (comboFill) comboFill->fillAmount = 0;
  Show(introPanel, true);
  SetPaused(true);
  ShowBorders(false);
  Locks(true, true, true, true);
  waitStep1Continue = true;
}

void Tutorial::StartStep2() {
  BeginStep(2, "StartStep2");
  HandOut(step2Chunk);
  waitAndPause_ = StartRoutine(WaitAndPause(2));
}

// No chunk is handed out and spawning isn't paused. The instruction shows at once, without the
// one-second delay of the steps around it.
void Tutorial::StartStep3() {
  BeginStep(3, "StartStep3");
  FadeFilter(false);
  Show(step3Panel, true);
  waitStep3Continue = true;
}

void Tutorial::StartStep4() {
  BeginStep(4, "StartStep4");
  HandOut(step4Chunk);
  if (pulseAnimator) {
    // The animation is taken as made for 120 bpm, so a song at 150 plays it at 1.25 times the
    // speed. Without a controller the speed is 1.
    pulseAnimator->speed = (controller ? controller->bpm : 120.0f) / 120.0f;
    pulseAnimator->Play("blastbeat_tutor");
  }
  waitAndPause_ = StartRoutine(WaitAndPause(4));
}

void Tutorial::StartStep4_2() {
  // 42 stands for step 4-2, here and in OnDeath and WaitAndPause.
  BeginStep(42, "StartStep4_2");
  HandOut(step4_2Chunk);
  waitAndPause_ = StartRoutine(WaitAndPause(42));
}

void Tutorial::StartStep5() {
  BeginStep(5, "StartStep5");
  HandOut(step5Chunk);
  waitAndPause_ = StartRoutine(WaitAndPause(5));
}

// The instruction of steps 2, 4, 4-2 and 5 comes a second after the step has
// started, once the first enemies of its chunk are on their way.
platform::Routine Tutorial::WaitAndPause(int forStep) {
  co_await platform::WaitSeconds(1.0f);
  switch (forStep) {
    case 2:
      Log::Info("WaitAndPauseStep2");
      // Locked again because the lock from BeginStep dates from a second earlier; a press meant
      // for the fight shouldn't dismiss the panel as it appears.
      LockInput();
      // Passes the up and down locks back as they are, so just left and right change. The player
      // is checked here because the arguments are evaluated before Locks can test for null.
      Locks(true, true, player && player->lockUp, player && player->lockDown);
      SetPaused(true);
      Show(step2Panel, true);
      FadeFilter(false);
      waitStep2Continue = true;
      break;
    case 4:
    case 42:
    case 5:
      Log::Info(forStep == 4 ? "WaitAndPauseStep4" : forStep == 42 ? "WaitAndPauseStep4_2" : "WaitAndPauseStep5");
      // Steps 4 and 4-2 begin with the zone shrunk by two steps; step 5 leaves it as it is.
      if (forStep != 5 && zone) {
        zone->ShrinkStep();
        zone->ShrinkStep();
      }
      // Right stays unlocked on the player; it is also the action that continues from these
      // panels, after which all four locks are lifted.
      Locks(true, false, true, true);
      SetPaused(true);
      Show(forStep == 4 ? step4Panel : forStep == 42 ? step4_2Panel : step5Panel, true);
      FadeFilter(false);
      // Exactly one of the three waits becomes true, which decides which kill goal the continue
      // action will start.
      waitStep4Continue = forStep == 4;
      waitStep4_2Continue = forStep == 42;
      waitStep5Continue = forStep == 5;
      break;
    default:
      break;
  }
}

void Tutorial::StepDone(const char* name) { completedSteps.emplace_back(name); }

void Tutorial::OnDeath() {
  Show(deathPanel, false);
  // The player and zone are reset before the step starts, so the locks and flags the step sets are
  // applied last.
  if (player) player->ResetForRun();
  if (zone) zone->ResetZone();
  switch (step) {
    case 1: StartStep1(); break;
    case 2: StartStep2(); break;
    case 3: StartStep3(); break;
    case 4: StartStep4(); break;
    case 42: StartStep4_2(); break;
    case 5: StartStep5(); break;
    default: break;
  }
}

// ---- every frame -------------------------------------------------------------

void Tutorial::Update() {
  // Continue actions come before the goal tests, so a wait set by a press can be tested in the
  // same frame. A goal reached later in the frame shows its panel with no chance for that frame's
  // press to dismiss it.
  if (!inputLocked) ContinueActions();
  TrackCombo();
  TestZoneLimit();
  TestKills();
  TestReach();
  TestDeathReturn();
  UpdateFilter();
}

// A continue action is its touch control, or the key (or gamepad button) the
// player has bound to the same move, on the frame it goes down.
bool Tutorial::ContinuePressed(TouchAction action) const {
  // Reads the touch control and the bindings directly, without looking at the player's lock flags,
  // so an instruction can be continued with a move that is locked for the fighter.
  const TouchUI* touch = TouchUI::Instance;
  if (touch && touch->GetActionDown(action)) return true;
  const LevelManager* level = LevelManager::Instance;
  if (!level) return false;
  const auto& input = gameObject().engine().input();
  const auto down = [&input](const std::string& key, const std::string& button) {
    return (Bound(key) && input.GetKeyDown(key)) || (Bound(button) && input.GetGamepadButtonDown(button));
  };
  switch (action) {
    case TouchAction::Left: return down(level->leftKey, level->leftButton);
    case TouchAction::Right: return down(level->rightKey, level->rightButton);
    // Both touch halves of down share one key and one button binding.
    case TouchAction::DownL:
    case TouchAction::DownR: return down(level->downKey, level->downButton);
    default: return false;
  }
}

bool Tutorial::DownPressed() const {
  const TouchUI* touch = TouchUI::Instance;
  // Either touch control for down will do, so both are tried here; ContinuePressed then adds the
  // key and button.
  if (touch && (touch->GetActionDown(TouchAction::DownL) || touch->GetActionDown(TouchAction::DownR))) return true;
  return ContinuePressed(TouchAction::DownR);
}

void Tutorial::ContinueActions() {
  // Read once, since right continues several of the instructions below.
  const bool right = ContinuePressed(TouchAction::Right);
  if (waitStep1Continue && right) {
    waitStep1Continue = false;
    Log::Info("OnStep1Continue");
    FadeFilter(true);
    Show(comboDisplay, true);
    Show(comboPanel, true);
    Show(introPanel, false);
    if (player) {
      // Up is freed for the combo practice, while left, right and down stay locked.
      player->lockUp = false;
      player->lockLeft = true;
    }
    comboTracking = true;
  }
  if (waitStep2Continue && right) {
    waitStep2Continue = false;
    Log::Info("OnStep2Continue");
    FadeFilter(true);
    Show(step2Panel, false);
    SetPaused(false);
    // The kill goal of step 2 isn't counted yet: TestReach first waits for an enemy to light the
    // zone and shows a second instruction.
    waitStep2Reach = true;
  }
  if (waitStep2Continue2 && ContinuePressed(TouchAction::Left)) {
    waitStep2Continue2 = false;
    Log::Info("OnStep2Continue2");
    FadeFilter(true);
    if (player) {
      player->lockLeft = false;
      player->lockUp = false;
    }
    SetPaused(false);
    Show(reachZonePanel, false);
    waitStep2Kills = true;
  }
  if (waitStep3Continue && DownPressed()) {
    waitStep3Continue = false;
    Log::Info("OnStep3Continue");
    FadeFilter(true);
    Show(step3Panel, false);
    if (player) player->lockDown = false;
    // The step now ends by the size of the zone, in TestZoneLimit, and not by kills.
    waitStep3Zone = true;
  }
  struct Practice {
    bool* wait;
    platform::GameObject* panel;
    const char* line;
    bool* kills;
  };
  // Steps 4, 4-2 and 5 continue alike, so each row pairs its continue flag and panel with the kill
  // wait it turns on. The pointers let the loop change the members themselves.
  const Practice practices[] = {{&waitStep4Continue, step4Panel, "OnStep4Continue", &waitStep4Kills},
                                {&waitStep4_2Continue, step4_2Panel, "OnStep4_2Continue", &waitStep4_2Kills},
                                {&waitStep5Continue, step5Panel, "OnStep5Continue", &waitStep5Kills}};
  for (const Practice& p : practices) {
    if (!*p.wait || !right) continue;
    *p.wait = false;
    Log::Info(p.line);
    FadeFilter(true);
    Show(p.panel, false);
    SetPaused(false);
    Locks(false, false, false, false);
    *p.kills = true;
  }
  if (waitLeave && right) {
    waitLeave = false;
    Log::Info("Tutorial left");
    gameObject().engine().LoadScene(scenes::kLevelSelection);
  }
}

void Tutorial::TrackCombo() {
  if (!comboTracking || !controller) return;
  // The cast keeps the division from being done in integers; Clamp01 holds the bar at full when
  // the combo passes the goal.
  if (comboFill) comboFill->fillAmount = platform::Clamp01(static_cast<float>(controller->combo) / kComboGoal);
  if (controller->combo < kComboGoal) return;
  Log::Info("OnStep1Ended");
  comboTracking = false;
  Show(comboDisplay, false);
  // The step's own instruction goes with it: step 2 brings its own.
  Show(comboPanel, false);
  if (player) {
    // Locked again before step 2, which frees left at its second instruction and leaves right
    // locked until step 4.
    player->lockLeft = true;
    player->lockRight = true;
  }
  StepDone("Step1");
  StartStep2();
}

void Tutorial::TestZoneLimit() {
  if (!waitStep3Zone || !zone) return;
  // The step ends once the left reach is at least half the zone's maximum width: with a maximum of
  // 4, at 2.
  if (zone->reachLeft < zone->zoneMaxWidth * 0.5f) return;
  Log::Info("OnStep3Ended");
  waitStep3Zone = false;
  StepDone("Step3");
  StartStep4();
}

int Tutorial::Kills() const { return controller ? controller->kills : 0; }

void Tutorial::TestKills() {
  // The comparisons are strict, so the steps end at 10, 6, 5 and 11 kills. Starting a step clears
  // all waits, and a kill wait needs a continue press first, so one frame can't run through
  // several steps.
  if (waitStep2Kills && Kills() > 9) {
    waitStep2Kills = false;
    Log::Info("Step 2 ended");
    StepDone("Step2");
    StartStep3();
  }
  if (waitStep4Kills && Kills() > 5) {
    waitStep4Kills = false;
    StepDone("Step4");
    StartStep4_2();
    Log::Info("Step 4 Ended");
  }
  if (waitStep4_2Kills && Kills() > 4) {
    waitStep4_2Kills = false;
    StepDone("Step4_2");
    StartStep5();
    Log::Info("Step 4_2 Ended");
  }
  if (waitStep5Kills && Kills() > 10) {
    waitStep5Kills = false;
    StepDone("Step5");
    // No further step begins here, so the leave wait is set directly; a press of right then loads
    // the level selection from ContinueActions.
    waitLeave = true;
    // Stored as soon as the goal is met, before the player leaves the tutorial.
    platform::Prefs::SetString(kCompletedKey, "true");
    completed = true;
    Log::Info("Tutorial completed");
    Show(completionPanel, true);
  }
}

void Tutorial::TestReach() {
  // Either side of the zone being lit is enough. The wait is cleared at once, so a zone that stays
  // lit doesn't bring the panel back.
  if (!waitStep2Reach || !zone || !(zone->leftLit || zone->rightLit)) return;
  waitStep2Reach = false;
  Log::Info("OnStep2RzEntered");
  // The player may be pressing keys as the enemy arrives, so the panel can't be continued until
  // the lock runs out.
  LockInput();
  waitStep2Continue2 = true;
  SetPaused(true);
  if (player) {
    player->lockLeft = true;
    player->lockRight = true;
  }
  Show(reachZonePanel, true);
  FadeFilter(false);
}

void Tutorial::TestDeathReturn() {
  // The death panel being visible is the only sign of a death used here; OnDeath hides it, so one
  // press restarts the step once.
  if (!deathPanel || !deathPanel->activeSelf()) return;
  if (gameObject().engine().input().GetKeyDown("Return")) OnDeath();
}

// ---- the music filter --------------------------------------------------------

void Tutorial::FadeFilter(bool toOpen) {
  // One fade at a time: a panel shown while the last one was still opening
  // closes the filter and leaves it closed.
  filterOpening = toOpen;
  filterClosing = !toOpen;
  // A fade restarts from its beginning even when it interrupts another.
  filterTime = 0;
}

void Tutorial::UpdateFilter() {
  const float dt = platform::Time::deltaTime();
  if (filterOpening) {
    // The flag drops in the frame after the time has passed the fade's length, and the cutoff is
    // still written in that frame. Clamp01 holds the fraction at 1, so the fade finishes at its
    // end value; halfway through it lies midway between the two cutoffs.
    if (filterTime > kFilterFadeSeconds) filterOpening = false;
    filterTime += dt;
    if (musicFilter) {
      musicFilter->cutoffFrequency =
          kFilterClosedHz + (kFilterOpenHz - kFilterClosedHz) * platform::Clamp01(filterTime / kFilterFadeSeconds);
    }
  }
  if (filterClosing) {
    if (filterTime > kFilterFadeSeconds) filterClosing = false;
    filterTime += dt;
    if (musicFilter) {
      musicFilter->cutoffFrequency =
          kFilterOpenHz - (kFilterOpenHz - kFilterClosedHz) * platform::Clamp01(filterTime / kFilterFadeSeconds);
    }
  }
}

// ---- for the built-in player and the panels ----------------------------------

bool Tutorial::AwaitsContinue(TouchAction* action) const {
  // Right is the answer to most instructions, so the branches single out left for the second one
  // of step 2 and down for step 3. The input lock isn't considered: this can be true while a press
  // would still be ignored.
  TouchAction awaited = TouchAction::Right;
  if (waitStep2Continue2) {
    awaited = TouchAction::Left;
  } else if (waitStep3Continue) {
    awaited = TouchAction::DownR;
  } else if (!(waitStep1Continue || waitStep2Continue || waitStep4Continue || waitStep4_2Continue ||
               waitStep5Continue || waitLeave)) {
    return false;
  }
  // The pointer is optional; ShowingInstruction passes null because it needs the answer alone.
  if (action) *action = awaited;
  return true;
}

bool Tutorial::ShowingInstruction() const { return AwaitsContinue(nullptr) && !waitLeave; }

// ---- TutorialStep ------------------------------------------------------------

void TutorialStep::Play(float tutorialBpm) {
  // Input stays off until FilterOpen gives it back, so each Play needs a FilterOpen after it.
  if (PlayerCharacter::Instance) PlayerCharacter::Instance->inputDisabled = true;
  for (platform::Animator* animator : animators) {
    if (!animator) continue;
    animator->gameObject().SetActive(true);
    // Speed 1 belongs to 120 bpm: a tutorial at 90 plays at 0.75.
    animator->speed = tutorialBpm / 120.0f;
    animator->SetInteger("enableTrigger", 1);
  }
}

void TutorialStep::Reset() {
  for (platform::Animator* animator : animators) {
    if (!animator) continue;
    // The trigger is cleared before returning to the idle state, so that it isn't left set for the
    // next Play.
    animator->SetInteger("enableTrigger", 0);
    animator->Play("New State");
  }
}

void TutorialStep::Chunk() {
  if (EnemySpawner::Instance) EnemySpawner::Instance->SetChunk(chunk);
}

void TutorialStep::FilterOpen() {
  if (PlayerCharacter::Instance) PlayerCharacter::Instance->inputDisabled = false;
  if (Tutorial::Instance) Tutorial::Instance->FadeFilter(true);
}

void TutorialStep::FilterClose() {
  if (Tutorial::Instance) Tutorial::Instance->FadeFilter(false);
}

void TutorialStep::Update() {
  // A finished step stays finished, even if its value falls below the goal again, and is logged
  // once.
  if (ended) return;
  float value = 0;
  switch (goalKind) {
    case GoalKind::enemiesKilled:
      // A missing source counts as 0, so a positive goal simply waits.
      value = GameController::Instance ? static_cast<float>(GameController::Instance->kills) : 0.0f;
      break;
    case GoalKind::reachZoneSize:
      value = StrikeZone::Instance ? StrikeZone::Instance->extraReachLeft : 0.0f;
      break;
    case GoalKind::scoreHitted:
      value = PlayerCharacter::Instance ? static_cast<float>(PlayerCharacter::Instance->score) : 0.0f;
      break;
    case GoalKind::syncHitted:
      return;
  }
  // Meeting the goal exactly is enough.
  if (value < goalValue) return;
  Log::Info("-------STEP ENDED-----");
  ended = true;
}

}  // namespace bb
