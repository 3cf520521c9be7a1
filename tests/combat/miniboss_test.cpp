// The miniboss: its phase list and the step display, blows by phase, the jump
// over to the other lane, knock-back, bounce and death; a replayed miniboss
// fights the recorded phases.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "combat/miniboss_enemy.h"
#include "platform/log.h"
#include "platform/random.h"
#include "variant_scene.h"

namespace bb {
namespace {

using test::CombatScene;
using test::Entry;
using test::PlayerHit;
using test::VariantScene;
using S = MinibossStep;
using Steps = std::vector<MinibossStep>;

// A miniboss of 6 health spawned through the spawner on the left.
MinibossEnemy& SpawnBoss(VariantScene& scene, std::vector<MinibossSteps> replay = {}) {
  // The pool has to be in place before the batch asks for it by name. An empty replay list lets
  // the miniboss draw its own phases; a filled one supplies them.
  scene.Pool<MinibossEnemy>("Miniboss", "Miniboss", 1, 6).StartSpawner(std::move(replay));
  scene.spawner->SpawnBatch({Entry("Miniboss", true)});
  auto* boss = dynamic_cast<MinibossEnemy*>(scene.spawner->leftLane.head());
  // Throws because the function returns a reference: gtest's ASSERT macros need a function
  // returning void.
  if (!boss) throw std::runtime_error("no miniboss in the left lane");
  return *boss;
}

// A free-standing miniboss at distance d with a known phase list.
MinibossEnemy& BossAt(CombatScene& scene, float d, Steps steps) {
  auto& boss = scene.SpawnAt<MinibossEnemy>(d, "Miniboss", 6);
  boss.armourDisplay = scene.engine.CreateObject("armourDisplay", &boss.gameObject());
  // Replaces the phases drawn at spawn, so a test knows what each blow will start.
  boss.ApplySnapshot({std::move(steps)});
  return boss;
}

// Step 0 is the phase it spawns in and is plain, so stepIndex already points at 1, the phase the
// first blow will start. The display shows steps 1 to 4; begin() + 5 is the exclusive end.
TEST(Miniboss, SpawnMakesOnePhasePerHealthPointAndShowsTheNextFour) {
  VariantScene scene;
  MinibossEnemy& boss = SpawnBoss(scene);
  ASSERT_EQ(boss.steps.size(), 6u);
  EXPECT_EQ(boss.steps[0], S::None);
  EXPECT_EQ(boss.stepIndex, 1);
  EXPECT_EQ(scene.Shown(), (Steps{boss.steps.begin() + 1, boss.steps.begin() + 5}));
  ASSERT_EQ(scene.spawner->recordedMinibossSteps.size(), 1u);
  EXPECT_EQ(scene.spawner->recordedMinibossSteps[0].steps, boss.steps);
  EXPECT_EQ(boss.speed, boss.phaseSpeed);

  // Its armour is a phase, never the spawn record's; every phase kind turns up.
  std::set<S> drawn;
  // Twenty spawns with five drawn phases each give 100 draws, ample for every kind to turn up.
  // Null must not be among them: it only fills empty places in the display.
  for (int i = 0; i < 20; ++i) {
    boss.Spawn(true, 0, 0, BonusType::None, 0, ArmourType::Armored);
    EXPECT_EQ(boss.armour, ArmourType::Normal);
    EXPECT_FALSE(boss.armourObject->activeSelf());
    EXPECT_EQ(boss.steps[0], S::None);
    drawn.insert(boss.steps.begin() + 1, boss.steps.end());
  }
  EXPECT_EQ(drawn, (std::set<S>{S::None, S::Jump, S::Armor}));
}

// A landed blow enters the step at stepIndex and moves the index on by one, while the display
// starts at the phase now running. Past the end of the list it is padded with Null. Six health and
// six landed blows bring the miniboss to its death at the end.
TEST(Miniboss, EachHitStartsTheNextPhaseAndMovesTheDisplayOn) {
  VariantScene scene;
  MinibossEnemy& boss = SpawnBoss(scene);
  boss.armourDisplay = scene.engine.CreateObject("armourDisplay", &boss.gameObject());
  boss.ApplySnapshot({{S::None, S::None, S::Jump, S::Armor, S::None, S::None}});
  boss.SetX(-60);
  EXPECT_EQ(scene.Shown(), (Steps{S::None, S::Jump, S::Armor, S::None}));

  // The first hit starts step 1 and shows it first.
  EXPECT_FALSE(boss.TakeHit(AttackType::Hit, 1));
  // The same four as before the blow: until the first hit the display starts at the coming phase,
  // afterwards at the running one, and both are step 1.
  EXPECT_EQ(scene.Shown(), (Steps{S::None, S::Jump, S::Armor, S::None}));
  EXPECT_TRUE(boss.knockbackPending);
  scene.Seconds(0.3);

  // The knock-back has moved it away, so it is put back before the next blow.
  boss.SetX(-60);
  EXPECT_FALSE(boss.TakeHit(AttackType::Hit, 1));
  EXPECT_EQ(scene.Shown(), (Steps{S::Jump, S::Armor, S::None, S::None}));
  EXPECT_TRUE(boss.jumpingOver);
  scene.Seconds(0.2);
  // The side changes with the leap, so the later blows meet it in the other lane.
  EXPECT_FALSE(boss.isLeft);

  EXPECT_FALSE(boss.TakeHit(AttackType::Hit, 1));
  EXPECT_EQ(scene.Shown(), (Steps{S::Armor, S::None, S::None, S::Null}));
  EXPECT_TRUE(boss.IsArmoured());
  EXPECT_TRUE(boss.armourDisplay->activeSelf());
  scene.Seconds(0.3);

  // Armoured: an ordinary strike changes nothing, a charged one gets through.
  EXPECT_FALSE(boss.TakeHit(AttackType::Hit, 1));
  // Three blows have landed out of six health. The ignored strike takes neither health nor a
  // phase, which is why the display stays as it was too.
  EXPECT_EQ(boss.CurrentHealth(), 3);
  EXPECT_EQ(scene.Shown(), (Steps{S::Armor, S::None, S::None, S::Null}));
  EXPECT_FALSE(boss.TakeHit(AttackType::ChargedHit, 1));
  EXPECT_FALSE(boss.IsArmoured());
  EXPECT_FALSE(boss.armourDisplay->activeSelf());
  EXPECT_EQ(scene.Shown(), (Steps{S::None, S::None, S::Null, S::Null}));
  scene.Seconds(0.3);

  EXPECT_FALSE(boss.TakeHit(AttackType::Hit, 1));
  EXPECT_EQ(scene.Shown(), (Steps{S::None, S::Null, S::Null, S::Null}));
  scene.Seconds(0.3);
  // True is returned for the killing blow alone; the five landed before it returned false.
  EXPECT_TRUE(boss.TakeHit(AttackType::Hit, 1));
  EXPECT_EQ(scene.kills, 1);
}

struct BossBlow {
  // Printed with each failure, since the suite has no name generator and its cases are only
  // numbered.
  const char* what;
  bool armoured;
  AttackType type;
  int damage;
  // Equal to the starting 6 when the blow is ignored; the test derives its other expectations from
  // that.
  int healthAfter;
};

class MinibossBlows : public ::testing::TestWithParam<BossBlow> {};

TEST_P(MinibossBlows, CountByAttackTypeAndArmour) {
  const BossBlow& c = GetParam();
  CombatScene scene;
  // Six plain phases, so a landed blow starts neither a leap nor armour and always ends in a
  // knock-back.
  MinibossEnemy& boss = BossAt(scene, -60, Steps(6, S::None));
  boss.SetArmored(c.armoured);
  EXPECT_FALSE(boss.TakeHit(c.type, c.damage)) << c.what;
  EXPECT_EQ(boss.CurrentHealth(), c.healthAfter) << c.what;
  const bool ignored = c.healthAfter == 6;
  // A landed blow moves on exactly one phase whatever it costs: the charged strike of 4 leaves 2
  // health but still only raises the index from 1 to 2.
  EXPECT_EQ(boss.stepIndex, ignored ? 1 : 2) << c.what;
  EXPECT_EQ(boss.knockbackPending, !ignored) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Phases, MinibossBlows,
    ::testing::Values(BossBlow{"a strike costs one", false, AttackType::Hit, 1, 5},
                      BossBlow{"the scythe costs one too", false, AttackType::Hit, 10, 5},
                      BossBlow{"a charged strike costs its damage", false, AttackType::ChargedHit, 4, 2},
                      BossBlow{"a disc costs its damage, it does not kill", false, AttackType::Distant, 2, 4},
                      BossBlow{"armour stops a strike", true, AttackType::Hit, 1, 6},
                      BossBlow{"armour stops the scythe", true, AttackType::Hit, 10, 6},
                      BossBlow{"armour stops a disc", true, AttackType::Distant, 1, 6},
                      BossBlow{"a charged strike gets through armour", true, AttackType::ChargedHit, 4, 2}));

TEST(Miniboss, JumpsOverTheFighterAndLandsFacingTheOtherWay) {
  CombatScene scene;
  std::vector<bool> swaps;
  scene.lanes->swaps = &swaps;
  MinibossEnemy& boss = BossAt(scene, -60, {S::None, S::Jump, S::Jump, S::None, S::None, S::None});
  // Armour set by hand makes the charged strike necessary, and shows that entering the jump phase
  // takes the armour off.
  boss.SetArmored(true);
  EXPECT_FALSE(boss.TakeHit(AttackType::ChargedHit, 1));
  EXPECT_FALSE(boss.IsArmoured());
  EXPECT_TRUE(boss.jumping);
  // The lane swap is reported at take-off, before any time has passed, with the side it leaps
  // from: true for the left.
  EXPECT_EQ(swaps, (std::vector<bool>{true}));
  // The leap takes the place of the knock-back; the two would pull it in different directions.
  EXPECT_FALSE(boss.knockbackPending);
  scene.Seconds(0.15);
  // Right base reach 100 plus the landing offset 60.
  EXPECT_NEAR(boss.x(), 100, 1e-3);
  EXPECT_FALSE(boss.isLeft);
  EXPECT_FALSE(boss.jumping);
  EXPECT_EQ(boss.speed, boss.speedAfterJump);
  // The marker is mirrored through the sign of its x scale, and turns back to 1 after the return
  // leap.
  EXPECT_EQ(boss.groundMarker->gameObject().transform().localScale, (platform::Vec3{-1, 3, 1}));
  EXPECT_EQ(boss.body->transform().localPosition.x, 12);
  EXPECT_GT(boss.body->transform().localScale.x, 0);

  EXPECT_FALSE(boss.TakeHit(AttackType::Hit, 1));
  scene.Seconds(0.15);
  EXPECT_NEAR(boss.x(), -60, 1e-3);
  EXPECT_TRUE(boss.isLeft);
  EXPECT_EQ(swaps, (std::vector<bool>{true, false}));
  EXPECT_EQ(boss.groundMarker->gameObject().transform().localScale, (platform::Vec3{1, 3, 1}));
  // Passing over the fighter twice must not count as reaching it.
  EXPECT_TRUE(scene.playerHits.empty());
}

TEST(Miniboss, PlacedMidLeapLandsWhereItIsPut) {
  CombatScene scene;
  MinibossEnemy& boss = BossAt(scene, -60, {S::None, S::Jump, S::None, S::None, S::None, S::None});
  boss.TakeHit(AttackType::Hit, 1);
  // One frame gets the leap under way, so PlaceAt has a running slide to cancel.
  scene.Frames(1);
  boss.PlaceAt(120);
  EXPECT_FALSE(boss.IsSliding());
  // The side follows from the sign of the new position, not from where the leap was heading.
  EXPECT_FALSE(boss.isLeft);
  EXPECT_FALSE(boss.jumping);
  scene.Seconds(0.5);
  // Half a second would have finished the old leap, so an unchanged x proves that nothing of it is
  // left over.
  EXPECT_EQ(boss.x(), 120);
  EXPECT_TRUE(scene.playerHits.empty());
}

TEST(Miniboss, IsKnockedBackFurtherWhenArmouredAndBouncesFarAfterStriking) {
  struct Case {
    const char* what;
    S phase;
    float from;
    float to;
  };
  // With a base reach of 100 the distances add up as follows: plain -60 - (100 + 150) = -310,
  // armoured -60 - (100 + 250) = -410, and the bounce -20 - (100 + 200) = -320.
  for (const Case c : {Case{"plain phase: base reach + 150", S::None, -60, -310},
                       Case{"armoured phase: base reach + its knock-back", S::Armor, -60, -410},
                       Case{"bounce after striking: base reach + 200", S::None, -20, -320}}) {
    CombatScene scene;
    MinibossEnemy& boss = BossAt(scene, c.from, {S::None, c.phase, S::None, S::None, S::None, S::None});
    // Only the cases starting at -60 are struck. The one at -20 is close enough to hit the fighter
    // by itself, which sets off the bounce and accounts for the single player hit expected below.
    if (c.from < -25) {
      boss.TakeHit(AttackType::Hit, 1);
    }
    scene.Seconds(0.5);
    EXPECT_NEAR(boss.x(), c.to, 1e-3) << c.what;
    EXPECT_EQ(scene.playerHits.size(), c.from < -25 ? 0u : 1u) << c.what;
  }
}

TEST(Miniboss, KeepsItsFixedBarAndDiesAStrikeDeathThatLastsLonger) {
  VariantScene scene;
  scene.weapon = WeaponType::WeaponSword;
  MinibossEnemy& boss = SpawnBoss(scene);
  boss.armourDisplay = scene.engine.CreateObject("armourDisplay", &boss.gameObject());
  // Overrides the drawn phases, so the first blow cannot start a leap or armour.
  boss.ApplySnapshot({Steps(6, S::None)});
  boss.SetX(-60);
  ASSERT_TRUE(scene.spawner->spawnPaused);  // the lanes were cleared for the fight
  boss.TakeHit(AttackType::Hit, 1);
  scene.Frames(1);
  // With 5 of 6 health left the bar still has its full size: it does not shrink with the health.
  EXPECT_EQ(boss.healthBar->size, MinibossEnemy::kBarSize);

  boss.SetArmored(true);
  // Exactly the 5 health left, dealt as a charged strike because the armour would stop any other
  // blow.
  EXPECT_TRUE(boss.TakeHit(AttackType::ChargedHit, 5));
  EXPECT_TRUE(boss.dying);
  EXPECT_EQ(boss.CurrentHealth(), 0);
  EXPECT_FALSE(boss.healthBar->enabled());
  EXPECT_FALSE(boss.groundMarker->enabled());
  EXPECT_FALSE(boss.armourDisplay->activeSelf());
  // The killing blow itself lets spawning go on and hides the step display; no frame has run in
  // between.
  EXPECT_FALSE(scene.spawner->spawnPaused);
  EXPECT_FALSE(scene.spawner->minibossDisplay->activeSelf());
  // A blow on a dying miniboss is refused, so the kill is not counted twice.
  EXPECT_FALSE(boss.TakeHit(AttackType::ChargedHit, 5));
  EXPECT_EQ(scene.kills, 1);

  scene.Seconds(0.15);
  const int state = static_cast<int>(boss.animState);
  EXPECT_TRUE(state >= 31 && state <= 34) << "a strike death even with a weapon: " << state;
  scene.Seconds(1.1);
  // Still active 1.25 s after the killing blow and gone by 1.75 s, which brackets the length of
  // its death.
  EXPECT_TRUE(boss.gameObject().activeSelf());
  scene.Seconds(0.5);
  EXPECT_FALSE(boss.gameObject().activeSelf());
}

// The boost takes the speed from 40 to 50, a factor of 1.25. Were the second call to multiply
// again it would reach 62.5, and switching off would not lead back to 40.
TEST(Miniboss, SpeedBoostMultipliesOnceAndDividesBack) {
  CombatScene scene;
  MinibossEnemy& boss = BossAt(scene, -300, Steps(6, S::None));
  platform::LogCapture log;
  boss.SetSpeedBoost(true);
  boss.SetSpeedBoost(true);
  EXPECT_FLOAT_EQ(boss.speed, 50);
  EXPECT_TRUE(log.Contains("Speed boost. Speed=50"));
  boss.SetSpeedBoost(false);
  EXPECT_FLOAT_EQ(boss.speed, 40);
}

// Ordinary or charged blows, one a phase: what each phase made of the miniboss.
std::vector<std::pair<bool, bool>> Fight(CombatScene& scene, MinibossEnemy& boss) {
  std::vector<std::pair<bool, bool>> phases;
  for (int hit = 0; hit < 5; ++hit) {
    // Placed on whichever side it stands now, since a leap in an earlier phase may have changed
    // it.
    boss.SetX(boss.isLeft ? -60.0f : 60.0f);
    // The attack is chosen to get through armour, so every blow lands. Five blows of 1 leave it 1
    // health, and the fight ends with the miniboss alive.
    boss.TakeHit(boss.IsArmoured() ? AttackType::ChargedHit : AttackType::Hit, 1);
    // Read before time passes, because a leap would be over after the wait.
    phases.emplace_back(boss.IsArmoured(), boss.jumpingOver);
    scene.Seconds(0.3);
  }
  return phases;
}

TEST(Miniboss, AReplayFightsTheRecordedPhases) {
  std::vector<MinibossSteps> recorded;
  Steps shownThen;
  std::vector<std::pair<bool, bool>> phasesThen;
  std::vector<bool> swapsThen;
  {
    // The two runs use different seeds, so matching phases have to come from the recording and not
    // from the same random draws.
    platform::Random::Shared().Seed(11);
    VariantScene run;
    MinibossEnemy& boss = SpawnBoss(run);
    // Copied, as the scene and its spawner are gone when the replay starts.
    recorded = run.spawner->recordedMinibossSteps;
    shownThen = run.Shown();
    phasesThen = Fight(run, boss);
    swapsThen = run.swaps;
  }
  platform::Random::Shared().Seed(12);
  VariantScene replay;
  MinibossEnemy& boss = SpawnBoss(replay, recorded);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(boss.steps, recorded[0].steps);
  EXPECT_EQ(replay.Shown(), shownThen);
  EXPECT_EQ(boss.stepIndex, 1);
  EXPECT_EQ(replay.spawner->recordedMinibossSteps, recorded) << "nothing new is recorded";
  EXPECT_EQ(Fight(replay, boss), phasesThen);
  EXPECT_EQ(replay.swaps, swapsThen);
}

// The second blow runs past the two listed steps. The missing phase counts as plain: the armour
// comes off, no leap starts, a knock-back follows, and health is 6 - 1 - 1 = 4.
TEST(Miniboss, AStepListShorterThanItsHealthGoesOnWithPlainPhases) {
  CombatScene scene;
  MinibossEnemy& boss = BossAt(scene, -60, {S::None, S::Armor});
  EXPECT_FALSE(boss.TakeHit(AttackType::Hit, 1));
  EXPECT_TRUE(boss.IsArmoured());
  scene.Seconds(0.5);
  boss.SetX(-60);
  EXPECT_FALSE(boss.TakeHit(AttackType::ChargedHit, 1));
  EXPECT_FALSE(boss.IsArmoured());
  EXPECT_FALSE(boss.jumping);
  EXPECT_TRUE(boss.knockbackPending);
  EXPECT_EQ(boss.CurrentHealth(), 4);
}

}  // namespace
}  // namespace bb
