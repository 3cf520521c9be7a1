// The fighter: input order and the beat, strikes and their dash, charge,
// health, weapons, damage, recording and replays.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fighter_scene.h"
#include "platform/xml_record.h"

namespace bb {
namespace {

using test::FighterScene;

TEST(PlayerCharacter, LeftAndRightInOneFrameAreBothHandledLeftFirstAndTheSecondMissesTheBeat) {
  FighterScene scene;
  Enemy& left = scene.Add(-50);
  Enemy& right = scene.Add(50);
  scene.NewBeat();
  scene.Press({"RightArrow", "LeftArrow"});
  EXPECT_TRUE(left.dying);  // left first: it had the beat
  EXPECT_FALSE(right.dying);
  EXPECT_EQ(scene.controller->misses, 1);
  EXPECT_EQ(scene.fighter->score, 10);
  ASSERT_EQ(scene.fighter->recordedActions.size(), 2u);
  EXPECT_EQ(scene.fighter->recordedActions[0].direction, ActionDirection::Left);
  EXPECT_EQ(scene.fighter->recordedActions[1].direction, ActionDirection::Right);
  // The miss sped the lanes up.
  EXPECT_EQ(scene.spawner->laneSpeed, scene.spawner->fastLaneSpeed);
}

TEST(PlayerCharacter, BoundKeysAndLocksDecideWhichActionsAreTaken) {
  FighterScene scene;
  scene.manager->upKey = "W";
  scene.fighter->lockDown = true;
  scene.NewBeat();
  scene.Press({"UpArrow"});
  EXPECT_EQ(scene.fighter->charge, 0);  // not the bound key any more
  scene.NewBeat();
  scene.Press({"W"});
  EXPECT_EQ(scene.fighter->charge, 1);
  const float reach = scene.zone->reachLeft;
  scene.NewBeat();
  scene.Press({"DownArrow"});
  EXPECT_EQ(scene.zone->reachLeft, reach);  // locked
  EXPECT_EQ(scene.fighter->recordedActions.size(), 1u);
}

TEST(PlayerCharacter, PauseKeyTogglesThePauseAndTheRestartKeyRestartsTheRun) {
  FighterScene scene;
  scene.controller->pauseMenu = scene.engine.CreateObject("PauseMenu");
  scene.controller->pauseMenu->SetActive(false);
  scene.fighter->score = 30;
  scene.Press({"Escape"});
  EXPECT_TRUE(scene.controller->paused);
  scene.NewBeat();
  scene.Press({"UpArrow"});
  EXPECT_EQ(scene.fighter->charge, 0);  // no actions while paused
  scene.Press({"Escape"});
  EXPECT_FALSE(scene.controller->paused);
  scene.Press({"Return"});
  EXPECT_EQ(scene.fighter->score, 0);
  EXPECT_TRUE(scene.controller->initialising);  // the start pause again
}

// The spawner clears the field and says so on the run clock: the fighter,
// the run and the strike zone each start again.
TEST(PlayerCharacter, ARestartStartsTheFighterTheRunAndTheZoneAgain) {
  FighterScene scene;
  scene.fighter->health = 2;
  scene.fighter->score = 30;
  scene.NewBeat();
  scene.fighter->Boost();
  ASSERT_FLOAT_EQ(scene.zone->reachLeft, 120);
  scene.spawner->RestartLevel();
  EXPECT_EQ(scene.fighter->health, scene.fighter->maxHealth);
  EXPECT_EQ(scene.fighter->score, 0);
  EXPECT_TRUE(scene.controller->initialising);
  EXPECT_FLOAT_EQ(scene.zone->reachLeft, 100);
}

TEST(PlayerCharacter, OrdinaryStrikeDashesToStopShortOfTheEnemyAndShrinksTheZone) {
  FighterScene scene;
  scene.Add(-80, 3);
  scene.NewBeat();
  scene.fighter->Boost();
  EXPECT_FLOAT_EQ(scene.zone->reachLeft, 120);
  scene.NewBeat();
  scene.fighter->StrikeLeft();
  EXPECT_FLOAT_EQ(scene.zone->reachLeft, 100);
  EXPECT_TRUE(scene.fighter->dashing);
  EXPECT_FLOAT_EQ(scene.fighter->dashTarget.x, -(80 - 20));
  // A bare-handed combo starts with one of the three plain strikes.
  const int state = static_cast<int>(scene.fighter->animState);
  EXPECT_TRUE(state >= 0 && state <= 2) << state;
  EXPECT_TRUE(scene.fighter->attackAnimPlaying);
  scene.Seconds(0.2);
  EXPECT_FALSE(scene.fighter->dashing);
  EXPECT_FLOAT_EQ(scene.fighter->x, -60);
  // The strike animation ends after 1.07 beats.
  scene.Seconds(0.6);
  EXPECT_EQ(scene.fighter->animState, PlayerAnimState::Idle);
}

TEST(PlayerCharacter, ChargeSpentAtAnEmptySideMakesTheOtherHeadLeapAndCostsNothingElse) {
  FighterScene scene;
  Enemy& right = scene.Add(60);
  scene.fighter->charge = 2;
  scene.NewBeat();
  scene.fighter->StrikeLeft();
  EXPECT_EQ(scene.fighter->charge, 0);
  EXPECT_TRUE(right.jumping);
  EXPECT_FALSE(scene.fighter->dashing);
  // The leap lands on the fighter.
  scene.Seconds(0.1);
  EXPECT_EQ(scene.fighter->health, 4);
}

TEST(PlayerCharacter, SixChargesGiveFiveAndTheGaugeShowsEntryFive) {
  FighterScene scene;
  for (int i = 0; i < 6; ++i) {
    scene.NewBeat();
    scene.fighter->ChargeUp();
  }
  EXPECT_EQ(scene.fighter->charge, 5);
  EXPECT_FLOAT_EQ(scene.fighter->chargeGauge->fillAmount, 0.95f);
  scene.fighter->ResetCharge();
  EXPECT_FLOAT_EQ(scene.fighter->chargeGauge->fillAmount, 0);
  scene.fighter->AddCharge(2, false);
  scene.fighter->MultiplyCharge(3);
  EXPECT_EQ(scene.fighter->charge, 5);
}

TEST(PlayerCharacter, ActionOffTheBeatIsAMissAndNeverReachesTheLane) {
  FighterScene scene;
  Enemy& enemy = scene.Add(-50);
  scene.NewBeat();
  scene.fighter->ChargeUp();
  scene.fighter->StrikeLeft();  // the beat is used
  EXPECT_FALSE(enemy.dying);
  EXPECT_EQ(scene.fighter->charge, 1);
  EXPECT_EQ(scene.controller->misses, 1);
  EXPECT_EQ(scene.controller->combo, 1);
}

struct HealCase {
  const char* what;
  int start, amount;
  bool fromAbility;
  int expected;
};

TEST(PlayerCharacter, HealFromAnAbilityMayPassTheLimitABonusMayNot) {
  for (const HealCase& c : {HealCase{"bonus", 4, 3, false, 5}, HealCase{"ability", 4, 3, true, 7},
                            HealCase{"bonus below the limit", 1, 2, false, 3},
                            // A bonus amount from a level file saturates instead of wrapping negative.
                            HealCase{"bonus of INT_MAX", 4, 2147483647, false, 5},
                            HealCase{"ability of INT_MAX", 4, 2147483647, true, 2147483647}}) {
    FighterScene scene;
    scene.fighter->health = c.start;
    scene.fighter->Heal(c.amount, c.fromAbility);
    EXPECT_EQ(scene.fighter->health, c.expected) << c.what;
    EXPECT_EQ(scene.log.Contains("Ability change hp: " + std::to_string(c.amount)), c.fromAbility) << c.what;
  }
  FighterScene scene;
  scene.fighter->health = 2;
  scene.fighter->MultiplyHealth(4);
  EXPECT_EQ(scene.fighter->health, 5);
  EXPECT_FLOAT_EQ(scene.fighter->healthBar->fillAmount, 1);
}

TEST(PlayerCharacter, TerrorHalvesTheHealthLimitAndARunRestoresIt) {
  FighterScene scene(Difficulty::Terror);
  EXPECT_EQ(scene.fighter->maxHealth, 2);
  EXPECT_EQ(scene.fighter->health, 2);
  EXPECT_TRUE(scene.log.Contains("CURRENT DIFFICULTY IS Terror -----------"));
  scene.fighter->maxHealth = 9;
  scene.fighter->ResetForRun();
  EXPECT_EQ(scene.fighter->maxHealth, 2);
  EXPECT_EQ(scene.fighter->health, 2);
}

TEST(PlayerCharacter, EquippingTheHeldWeaponOnlyRefreshesItsUses) {
  FighterScene scene;
  scene.fighter->EquipWeapon(WeaponType::WeaponSword, 3);
  EXPECT_TRUE(scene.fighter->obtainingWeapon);
  scene.Frames(1);  // a physics step ends the obtain
  EXPECT_FALSE(scene.fighter->obtainingWeapon);
  scene.Add(-50, 5);
  scene.NewBeat();
  scene.fighter->StrikeLeft();
  EXPECT_EQ(scene.fighter->weaponUses, 2);
  scene.fighter->animState = PlayerAnimState::Attack;
  scene.fighter->EquipWeapon(WeaponType::WeaponSword, 6);
  EXPECT_EQ(scene.fighter->weaponUses, 6);
  EXPECT_FALSE(scene.fighter->obtainingWeapon);
  EXPECT_EQ(scene.fighter->animState, PlayerAnimState::Attack);
  // Another weapon replaces it.
  scene.fighter->EquipWeapon(WeaponType::WeaponScythe, 1);
  EXPECT_EQ(scene.fighter->weapon, WeaponType::WeaponScythe);
  EXPECT_EQ(scene.fighter->animState, PlayerAnimState::Idle);
}

TEST(PlayerCharacter, DiscCostsAUseEvenWhenItHitsNothingAStrikeAtNothingCostsNone) {
  FighterScene scene;
  scene.fighter->EquipWeapon(WeaponType::WeaponSword, 3);
  scene.NewBeat();
  scene.fighter->StrikeLeft();  // empty lane
  EXPECT_EQ(scene.fighter->weaponUses, 3);
  scene.fighter->EquipWeapon(WeaponType::WeaponDisc, 2);
  scene.NewBeat();
  scene.fighter->StrikeLeft();
  EXPECT_EQ(scene.fighter->weaponUses, 1);
  EXPECT_EQ(scene.strikes->discs.size(), 1u);
  scene.NewBeat();
  scene.fighter->StrikeRight();
  EXPECT_EQ(scene.fighter->weapon, WeaponType::None);  // the last use drops it
  EXPECT_EQ(scene.strikes->discs.size(), 2u);
}

TEST(PlayerCharacter, KillsWhileAWeaponIsHeldAreCountedForIt) {
  FighterScene scene;
  scene.fighter->EquipWeapon(WeaponType::WeaponScythe, 5);
  Enemy& enemy = scene.Add(-50, 8);
  scene.NewBeat();
  scene.fighter->StrikeLeft();
  EXPECT_TRUE(enemy.dying);
  EXPECT_EQ(scene.fighter->scytheKills, 1);
  EXPECT_EQ(scene.fighter->swordKills, 0);
}

struct DamageCase {
  const char* what;
  Difficulty difficulty;
  bool guarding;
  int damage;
  bool result;
  int health;
  bool dead;
};

TEST(PlayerCharacter, DamageByDifficultyGuardAndDeath) {
  for (const DamageCase& c : {DamageCase{"normal", Difficulty::Normal, false, 2, true, 3, false},
                              DamageCase{"relax costs nothing", Difficulty::Relax, false, 2, true, 5, false},
                              DamageCase{"guarded", Difficulty::Normal, true, 2, false, 5, false},
                              DamageCase{"lethal", Difficulty::Hard, false, 5, true, 0, true}}) {
    FighterScene scene(c.difficulty);
    scene.controller->combo = 4;
    scene.fighter->guarding = c.guarding;
    EXPECT_EQ(scene.fighter->TakeDamage(true, c.damage), c.result) << c.what;
    EXPECT_EQ(scene.fighter->health, c.health) << c.what;
    EXPECT_EQ(scene.fighter->dead, c.dead) << c.what;
    EXPECT_EQ(scene.fighter->invulnerable, !c.guarding) << c.what;
    EXPECT_EQ(scene.controller->combo, c.guarding ? 4 : 1) << c.what;
    EXPECT_EQ(scene.controller->runEnded(), c.dead) << c.what;
    EXPECT_EQ(scene.fighter->damageTaken, c.difficulty == Difficulty::Relax || c.guarding ? 0 : c.damage) << c.what;
  }
}

TEST(PlayerCharacter, HurtFighterIgnoresHitsUntilTheInvulnerableBeatsHavePassed) {
  FighterScene scene;
  scene.fighter->TakeDamage(true, 1);
  EXPECT_TRUE(scene.fighter->TakeDamage(false, 1));
  EXPECT_EQ(scene.fighter->health, 4);
  scene.Seconds(2 * 0.6 + 0.05);
  EXPECT_FALSE(scene.fighter->invulnerable);
  scene.fighter->TakeDamage(false, 1);
  EXPECT_EQ(scene.fighter->health, 3);
  // Dead: no further input or damage.
  scene.fighter->invulnerable = false;
  scene.fighter->TakeDamage(false, 3);
  EXPECT_TRUE(scene.fighter->dead);
  scene.fighter->invulnerable = false;
  scene.fighter->TakeDamage(false, 1);
  EXPECT_EQ(scene.fighter->health, 0);
  scene.NewBeat();
  scene.Press({"UpArrow"});
  EXPECT_EQ(scene.fighter->charge, 0);
}

TEST(PlayerCharacter, RecordsEachActionWithItsTimeFighterPositionAndLaneStamps) {
  FighterScene scene;
  Enemy& enemy = scene.Add(-150);
  enemy.replayId = "e1";
  scene.controller->songTime = 3.5f;
  scene.NewBeat();
  scene.Press({"DownArrow"});
  ASSERT_EQ(scene.fighter->recordedActions.size(), 1u);
  const RecordedAction& action = scene.fighter->recordedActions[0];
  EXPECT_EQ(action.direction, ActionDirection::Down);
  EXPECT_NEAR(action.time, 3.5f + FighterScene::kFrame, 1e-4);
  ASSERT_EQ(action.snapshot.positions.size(), 1u);
  EXPECT_EQ(action.snapshot.positions[0], (PositionStamp{"e1", -150}));
  EXPECT_NE(scene.fighter->actionLog.find("RECORDING ACTION: Down  time = "), std::string::npos);
  EXPECT_NE(scene.fighter->actionLog.find("enemy recorded: e1\n"), std::string::npos);
  // The stored form reads back.
  EXPECT_EQ(platform::ReadXml<RecordedAction>(platform::WriteXml(action)), action);
}

// The snapshot is taken before the strike: the enemy it kills is in it, where
// it stood, so a replay (whose enemies may have drifted a little between
// strikes) puts the target back before striking it again.
TEST(PlayerCharacter, AStrikesSnapshotHoldsTheEnemyItStruck) {
  FighterScene scene;
  Enemy& struck = scene.Add(-50);
  struck.replayId = "struck";
  Enemy& behind = scene.Add(-300);
  behind.replayId = "behind";
  const float fighterX = scene.fighter->x;
  scene.NewBeat();
  scene.Press({"LeftArrow"});
  EXPECT_TRUE(struck.dying);
  ASSERT_EQ(scene.fighter->recordedActions.size(), 1u);
  const ActionSnapshot& snapshot = scene.fighter->recordedActions[0].snapshot;
  EXPECT_EQ(snapshot.playerX, fighterX);
  EXPECT_EQ(snapshot.positions,
            (std::vector<PositionStamp>{{"struck", fighterX - 50}, {"behind", fighterX - 300}}));
}

// Two presses read in one frame are played back in one frame, so the second is
// judged against the same beat as it was live; a later action waits for its time.
TEST(PlayerCharacter, ReplayPlaysTheActionsOfAFrameInThatFrameThroughTheBeatCheck) {
  std::vector<RecordedAction> actions(3);
  actions[0].direction = ActionDirection::Up;
  actions[1].direction = ActionDirection::Up;
  actions[2].direction = ActionDirection::Left;
  actions[2].snapshot = {-5, {{"e1", -40}}};
  actions[0].time = actions[1].time = 1.0f;
  actions[2].time = 1.5f;
  FighterScene scene(Difficulty::Normal, true);
  scene.fighter->replayActions = [actions] { return actions; };
  scene.fighter->ResetForRun();
  scene.fighter->recordedActions = actions;  // as scene start reads them
  Enemy& enemy = scene.Add(-150, 1);
  enemy.replayId = "e1";
  scene.controller->songTime = 1.0f;
  scene.Press({"UpArrow"});  // no live input while a replay plays
  EXPECT_EQ(scene.fighter->playIndex, 2);
  EXPECT_EQ(scene.fighter->charge, 1);  // the second in the same beat missed
  EXPECT_EQ(scene.controller->misses, 1);
  EXPECT_FALSE(enemy.dying);
  scene.NewBeat();
  scene.controller->songTime = 1.5f;
  scene.Frames(1);
  EXPECT_EQ(scene.fighter->playIndex, 3);
  // The strike met the enemy where the snapshot put it, from the recorded place.
  EXPECT_TRUE(enemy.dying);
  EXPECT_FLOAT_EQ(scene.fighter->dashStart.x, -5);
  EXPECT_EQ(scene.fighter->actionLog.find("RECORDING"), std::string::npos);
  EXPECT_NE(scene.fighter->actionLog.find("PLAY ACTION: Left act_time = 1.5    cur_time = "), std::string::npos);
  scene.Frames(2);
  EXPECT_EQ(scene.fighter->playIndex, 3);
}

// The loosened second action of a beat passes on the time since the last
// action, which a replay's frames never repeat exactly: each action keeps its
// verdict, and a replay plays the recorded one. A replay saved before the
// verdicts were kept judges again.
TEST(PlayerCharacter, ReplayPlaysTheRecordedVerdictOfEachAction) {
  constexpr float kDelay = 0.06f;  // a beat of 0.6 s: a second action passes from 0.54 s on
  std::vector<RecordedAction> actions;
  {
    FighterScene live;
    live.controller->inputDelay = kDelay;
    live.NewBeat();
    for (const float since : {1.0f, 0.55f, 0.1f}) {  // first of the beat, loosened in time, too soon
      live.controller->sinceAction = since;
      live.Press({"UpArrow"});
    }
    EXPECT_EQ(live.controller->misses, 1);
    actions = live.fighter->recordedActions;
  }
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].onBeat, std::optional<bool>(true));
  EXPECT_EQ(actions[1].onBeat, std::optional<bool>(true));
  EXPECT_EQ(actions[2].onBeat, std::optional<bool>(false));
  for (std::size_t i = 0; i < actions.size(); ++i) actions[i].time = 1.0f + static_cast<float>(i);

  struct Case {
    const char* what;
    bool keepVerdicts;
    int misses;
    int overruled;
  };
  for (const Case& c : {Case{"verdicts recorded", true, 1, 1}, Case{"an older replay", false, 2, 0}}) {
    SCOPED_TRACE(c.what);
    std::vector<RecordedAction> watched = actions;
    if (!c.keepVerdicts) {
      for (RecordedAction& action : watched) action.onBeat.reset();
    }
    FighterScene scene(Difficulty::Normal, true);
    scene.controller->inputDelay = kDelay;
    scene.fighter->ResetForRun();
    scene.fighter->recordedActions = watched;
    scene.NewBeat();
    // The watcher's frames put the second action 0.52 s after the first: judged again, too soon.
    for (const float since : {1.0f, 0.52f, 0.1f}) {
      scene.controller->songTime += 1.0f;
      scene.controller->sinceAction = since;
      scene.Frames(1);
    }
    EXPECT_EQ(scene.fighter->playIndex, 3);
    EXPECT_EQ(scene.controller->misses, c.misses);
    EXPECT_EQ(scene.fighter->charge, 3 - c.misses);
    EXPECT_EQ(scene.fighter->verdictsOverruled, c.overruled);
    EXPECT_EQ(scene.log.Contains("judged again it would be off"), c.overruled > 0);
  }
}

// Whether an enemy reaches the fighter before the strike meant for it is
// decided on frame times, so each blow taken is recorded, and a replay that
// holds its blows takes those (in their order with the actions of their
// frame) and not the ones its enemies reach with. An older replay, without
// them, lets its enemies strike.
TEST(PlayerCharacter, BlowsAreRecordedAndAReplayTakesTheRecordedOnes) {
  {
    FighterScene live;
    live.NewBeat();
    live.Press({"UpArrow"});
    const float at = live.controller->songTime;
    EXPECT_TRUE(live.fighter->TakeDamage(true, 1));
    EXPECT_EQ(live.fighter->recordedHits, (std::vector<RecordedHit>{{at, true, 1, 1}}));
    live.fighter->TakeDamage(false, 1);  // still hurt: no blow lands, none is recorded
    EXPECT_EQ(live.fighter->recordedHits.size(), 1u);
  }
  struct Case {
    const char* what;
    bool hitsKept;
    int actionsBefore;  // of the recorded blow, in the frame of one action
    int health;
    int combo;
  };
  for (const Case& c : {Case{"blow after the frame's action", true, 1, 4, 1},
                        Case{"blow before the frame's action", true, 0, 4, 2},
                        Case{"an older replay", false, 0, 3, 1}}) {
    SCOPED_TRACE(c.what);
    FighterScene scene(Difficulty::Normal, true);
    scene.fighter->ResetForRun();
    std::vector<RecordedAction> actions(1);
    actions[0].time = 2.0f;
    actions[0].onBeat = true;
    scene.fighter->recordedActions = actions;
    scene.fighter->replayHasHits = c.hitsKept;
    if (c.hitsKept) scene.fighter->recordedHits = {RecordedHit{2.0f, true, 1, c.actionsBefore}};
    scene.controller->combo = 3;
    scene.controller->songTime = 1.0f;
    // An enemy reaching the fighter where none did in the recorded run.
    EXPECT_TRUE(scene.fighter->TakeDamage(false, 1));
    EXPECT_EQ(scene.fighter->health, c.hitsKept ? 5 : 4);
    // The recorded blow lands though the watcher's hurt time still runs.
    scene.fighter->invulnerable = c.hitsKept;
    scene.controller->songTime = 2.0f;
    scene.Frames(1);
    if (!c.hitsKept) {
      scene.fighter->invulnerable = false;
      scene.fighter->TakeDamage(true, 1);  // the enemies strike on their own
    }
    EXPECT_EQ(scene.fighter->playIndex, 1);
    EXPECT_EQ(scene.fighter->health, c.health);
    EXPECT_EQ(scene.controller->combo, c.combo);
  }
}

TEST(PlayerCharacter, ResetForRunStartsTheFighterAfresh) {
  FighterScene scene;
  scene.fighter->score = 40;
  scene.fighter->charge = 3;
  scene.fighter->damageTaken = 2;
  scene.fighter->dead = true;
  scene.fighter->EquipWeapon(WeaponType::WeaponDisc, 4);
  scene.fighter->recordedActions.resize(2);
  scene.fighter->ResetForRun();
  EXPECT_EQ(scene.fighter->score, 0);
  EXPECT_EQ(scene.fighter->charge, 0);
  EXPECT_EQ(scene.fighter->damageTaken, 0);
  EXPECT_FALSE(scene.fighter->dead);
  EXPECT_EQ(scene.fighter->weapon, WeaponType::None);
  EXPECT_TRUE(scene.fighter->recordedActions.empty());
  // Back on the floor it stood on when the scene started.
  EXPECT_FLOAT_EQ(scene.fighter->gameObject().transform().localPosition.y, 0);
  EXPECT_FLOAT_EQ(scene.fighter->x, 1);
}

// An animation graph holding every state of the fighter's table, without clips.
std::shared_ptr<const platform::AnimationGraph> FighterGraph() {
  platform::AnimationGraph graph;
  graph.parameters.push_back({"animationNumber", platform::ParameterType::Int, -1});
  for (int n = -100; n <= 24; ++n) {
    const std::string_view name = PlayerAnimStateName(static_cast<PlayerAnimState>(n));
    if (!name.empty()) graph.states.push_back({std::string(name), "", 1});
  }
  graph.defaultState = "idle";
  return std::make_shared<const platform::AnimationGraph>(std::move(graph));
}

TEST(PlayerCharacter, ActionsSetTheAnimationNumberAndPlayTheirStates) {
  FighterScene scene;
  auto* animator = scene.engine.CreateObject("Figure", &scene.fighter->gameObject())->AddComponent<platform::Animator>();
  animator->SetGraph(FighterGraph());
  scene.fighter->animator = animator;
  scene.Add(-40, 2);
  scene.NewBeat();
  scene.fighter->StrikeLeft();
  const int combo = static_cast<int>(scene.fighter->animState);
  ASSERT_TRUE(combo >= 0 && combo <= 2) << combo;
  EXPECT_EQ(animator->GetInteger("animationNumber"), combo);
  EXPECT_EQ(animator->currentState(), PlayerAnimStateName(scene.fighter->animState));
  // The next strike of the combo keeps its state.
  scene.NewBeat();
  scene.fighter->StrikeLeft();
  EXPECT_EQ(static_cast<int>(scene.fighter->animState), combo);
  // A boost never repeats the state it replaces.
  for (int i = 0; i < 4; ++i) {
    const PlayerAnimState before = scene.fighter->animState;
    scene.NewBeat();
    scene.fighter->Boost();
    const int n = static_cast<int>(scene.fighter->animState);
    EXPECT_TRUE(n >= -22 && n <= -20) << n;
    EXPECT_NE(scene.fighter->animState, before);
    EXPECT_EQ(animator->GetInteger("animationNumber"), n);
    EXPECT_EQ(animator->currentState(), PlayerAnimStateName(scene.fighter->animState));
  }
  scene.fighter->PlayVictory();
  EXPECT_EQ(animator->currentState(), "victory");
  EXPECT_EQ(animator->GetInteger("animationNumber"), -90);
  EXPECT_EQ(scene.fighter->animState, PlayerAnimState::Victory);
}

TEST(PlayerCharacter, GuardWindowBlocksOneHitAndAnUnusedWindowBreaksTheCombo) {
  for (bool hit : {true, false}) {
    FighterScene scene;
    scene.fighter->guardDuration = 0.3f;
    scene.NewBeat();
    // The guard asks the beat twice; the second, right after the first, fails
    // unless the input delay covers a whole beat.
    scene.fighter->Guard();
    EXPECT_FALSE(scene.fighter->guarding);
    scene.controller->inputDelay = 0.7f;
    scene.NewBeat();
    scene.fighter->Guard();
    ASSERT_TRUE(scene.fighter->guarding);
    scene.controller->combo = 3;
    if (hit) {
      EXPECT_FALSE(scene.fighter->TakeDamage(true, 1));
      EXPECT_EQ(scene.spawner->laneSpeed, scene.spawner->slowLaneSpeed);
    }
    scene.Seconds(0.4);
    EXPECT_FALSE(scene.fighter->guarding);
    EXPECT_EQ(scene.fighter->health, 5);
    EXPECT_EQ(scene.controller->combo, hit ? 3 : 1) << hit;
  }
}

TEST(AttackSounds, RepeatedStrikeStateWalksThroughItsSet) {
  AttackSounds sounds;
  for (auto& set : sounds.strikeSets) {
    for (int i = 0; i < 5; ++i) set.push_back(platform::AudioClip::Create("s" + std::to_string(i), 1, 1, 44100));
  }
  platform::Random random(3);
  std::vector<int> indices;
  for (int i = 0; i < 6; ++i) {
    sounds.Pick(PlayerAnimState::Attack2, random);
    indices.push_back(sounds.lastIndex());
  }
  for (int i = 0; i < 3; ++i) EXPECT_LT(indices[static_cast<size_t>(i)], 3);
  EXPECT_NE(indices[1], indices[0]);
  EXPECT_NE(indices[2], indices[1]);
  EXPECT_EQ(indices[3], 3);
  EXPECT_EQ(indices[4], 4);
  EXPECT_EQ(indices[5], 0);  // modulo five
  // State 1 draws from four and walks one ahead.
  for (int i = 0; i < 4; ++i) sounds.Pick(PlayerAnimState::Attack, random);
  EXPECT_EQ(sounds.lastIndex(), 4);
  EXPECT_EQ(sounds.Pick(PlayerAnimState::Idle, random), nullptr);
}

}  // namespace
}  // namespace bb
