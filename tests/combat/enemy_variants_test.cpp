// The jumper's leap over the fighter, the charger's one strike, and the two
// enemies ruled by the charged strike.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/charge_only_enemy.h"
#include "combat/charge_proof_enemy.h"
#include "combat/charger_enemy.h"
#include "combat/jumper_enemy.h"
#include "platform/random.h"
#include "variant_scene.h"

namespace bb {
namespace {

using test::CombatScene;
using test::Entry;
using test::PlayerHit;
using test::VariantScene;

// ---- jumper ------------------------------------------------------------------

struct JumperScene : VariantScene {
  // Each pattern entry says whether the jumper leaps at the hit of that number. The pattern is set
  // after the spawn, and no hit may come before it.
  JumperEnemy& JumperAt(float d, std::vector<bool> pattern, int startHealth = 3,
                        ArmourType armour = ArmourType::Normal) {
    JumperEnemy& jumper = SpawnAt<JumperEnemy>(d, "Jumper", startHealth, armour);
    jumper.jumpPattern = std::move(pattern);
    return jumper;
  }
};

// Follows one leap through its stages: the blow costs health and sets jumping, the next frame
// starts the movement and sets jumpingOver, and the landing clears both and turns the enemy to its
// new side.
TEST(Jumper, LeapsOverTheFighterUntouchableAndLandsInTheOtherLane) {
  JumperScene scene;
  JumperEnemy& jumper = scene.JumperAt(-40, {true});
  EXPECT_FALSE(jumper.TakeHit(AttackType::Hit, 1));
  EXPECT_EQ(jumper.CurrentHealth(), 2);
  EXPECT_TRUE(jumper.jumping);
  // The swap is recorded at the blow itself, before the jumper has moved.
  EXPECT_EQ(scene.swaps, (std::vector<bool>{true}));
  // The leap takes the place of the knock-back; with both, two movements would compete for the
  // position.
  EXPECT_FALSE(jumper.knockbackPending);

  scene.Frames(1);
  ASSERT_TRUE(jumper.jumpingOver);
  EXPECT_TRUE(jumper.IsSliding());
  // In mid-leap every blow misses, even a disc.
  EXPECT_FALSE(jumper.TakeHit(AttackType::Distant, 1));
  EXPECT_FALSE(jumper.TakeHit(AttackType::Hit, 1));
  EXPECT_EQ(jumper.CurrentHealth(), 2);

  scene.Seconds(0.15);
  // One reach step of 20 inside the right border at 100, wherever it was struck.
  EXPECT_NEAR(jumper.x(), 80, 1e-3);
  EXPECT_FALSE(jumper.isLeft);
  EXPECT_FALSE(jumper.jumping);
  EXPECT_FALSE(jumper.jumpingOver);
  EXPECT_EQ(jumper.groundMarker->gameObject().transform().localScale, (platform::Vec3{-1, 3, 1}));
  EXPECT_EQ(jumper.body->transform().localPosition.x, 12);
  // Two of three health points are left, 2 x 56.4 = 112.8, so the blows that missed did not touch
  // the bar either.
  EXPECT_NEAR(jumper.healthBar->size.x, 112.8f, 1e-3);
  EXPECT_TRUE(scene.playerHits.empty());

  // Landed, it takes blows again.
  scene.Seconds(0.5);
  // Exactly the 2 points that were left, so this blow kills only if it is no longer treated as a
  // miss.
  EXPECT_TRUE(jumper.TakeHit(AttackType::Hit, 2));
}

// A blow that sets off a leap can take health down to 1 at the lowest: 3 - 4 and 3 - 10 both end
// at 1. The disc ignores the pattern and kills, and without a leap the charged strike kills as
// usual.
TEST(Jumper, ABlowItLeapsAtNeverFellsItButADiscDoes) {
  struct Case {
    const char* what;
    std::vector<bool> pattern;
    AttackType type;
    int damage;
    bool dies;
  };
  for (const Case& c : {Case{"a charged strike it leaps at", {true}, AttackType::ChargedHit, 4, false},
                        Case{"the scythe's blow it leaps at", {true}, AttackType::Hit, 10, false},
                        Case{"a charged strike with no leap", {false}, AttackType::ChargedHit, 4, true},
                        Case{"a disc", {true}, AttackType::Distant, 1, true}}) {
    JumperScene scene;
    JumperEnemy& jumper = scene.JumperAt(-40, c.pattern);
    EXPECT_EQ(jumper.TakeHit(c.type, c.damage), c.dies) << c.what;
    EXPECT_EQ(jumper.CurrentHealth(), c.dies ? 0 : 1) << c.what;
    EXPECT_EQ(jumper.jumping, !c.dies) << c.what;
  }
}

// An entry of false, an empty pattern and a hit beyond the last entry must all mean no leap, so
// reading past the end of the pattern has to be guarded.
TEST(Jumper, WithoutALeapForTheHitItIsKnockedBackLikeAnyEnemy) {
  struct Case {
    const char* what;
    std::vector<bool> pattern;
    int hits;
  };
  for (const Case& c : {Case{"entry false", {false}, 1}, Case{"no pattern", {}, 1},
                        Case{"a hit past the end of the pattern", {false}, 2}}) {
    JumperScene scene;
    JumperEnemy& jumper = scene.JumperAt(-40, c.pattern);
    for (int i = 0; i < c.hits; ++i) {
      EXPECT_FALSE(jumper.TakeHit(AttackType::Hit, 1)) << c.what;
      EXPECT_FALSE(jumper.jumping) << c.what;
      EXPECT_TRUE(jumper.stunned) << c.what;
      // Lets the knock-back and the stun run out before the next hit. A hit during the slide would
      // lose its own knock-back and spoil the distance below.
      scene.Seconds(0.6);
    }
    // Each hit adds one base reach of 100: one hit ends at -140, two at -240.
    EXPECT_NEAR(jumper.x(), -40 - 100.0f * static_cast<float>(c.hits), 1e-3) << c.what;
    EXPECT_TRUE(jumper.isLeft) << c.what;
    EXPECT_TRUE(scene.swaps.empty()) << c.what;
    // The index goes on counting after the pattern has ended, so it can be larger than the
    // pattern's size.
    EXPECT_EQ(jumper.hitIndex, c.hits) << c.what;
  }
}

// A plain enemy's armour ignores a charged strike and its shield a strike of 1; the jumper loses a
// point to both, 3 to 2. Only the armour's effect on blows is gone, and a disc still kills.
TEST(Jumper, TakesBlowsAlikeWhateverItsArmour) {
  struct Case {
    ArmourType armour;
    AttackType type;
    int damage;
    bool killed;
    int healthAfter;
  };
  for (const Case c : {Case{ArmourType::Armored, AttackType::ChargedHit, 1, false, 2},
                       Case{ArmourType::Shielded, AttackType::Hit, 1, false, 2},
                       Case{ArmourType::Normal, AttackType::Distant, 1, true, 0}}) {
    JumperScene scene;
    // Entries of false keep a leap out of the way, so that the result depends on the blow alone.
    JumperEnemy& jumper = scene.JumperAt(-40, {false, false}, 3, c.armour);
    EXPECT_EQ(jumper.TakeHit(c.type, c.damage), c.killed);
    EXPECT_EQ(jumper.CurrentHealth(), c.healthAfter);
    EXPECT_EQ(jumper.dying, c.killed);
    EXPECT_EQ(jumper.healthBar->enabled(), !c.killed);
    EXPECT_EQ(jumper.groundMarker->enabled(), !c.killed);
  }
}

// No frame runs between the blow and PlaceAt, so the leap is still waiting. Placing has to finish
// it: the side changes, both jump flags are cleared, and the jumper stays at 70 instead of going
// on to the usual landing place at 80.
TEST(Jumper, PlacedBeforeItsLeapLandsInTheOtherLaneWhereItIsPut) {
  JumperScene scene;
  JumperEnemy& jumper = scene.JumperAt(-40, {true, true});
  jumper.TakeHit(AttackType::Hit, 1);
  jumper.PlaceAt(70);
  scene.Seconds(0.5);
  EXPECT_EQ(jumper.x(), 70);
  EXPECT_FALSE(jumper.isLeft);
  EXPECT_FALSE(jumper.jumping);
  EXPECT_FALSE(jumper.jumpPending);
  EXPECT_TRUE(scene.playerHits.empty());

  // Spawned again, it starts its pattern from the first entry.
  jumper.Spawn(true, 0, 0, BonusType::None, 0, ArmourType::Normal);
  // Without this reset a reused jumper would start in the middle of its pattern, with the count
  // from its last life.
  EXPECT_EQ(jumper.hitIndex, 0);
  EXPECT_FALSE(jumper.jumpingOver);
}

// ---- charger -----------------------------------------------------------------

TEST(Charger, EverySpawnMakesANewIdentifierAndHidesItsEffect) {
  CombatScene scene;
  ChargerEnemy& charger = scene.MakeEnemy<ChargerEnemy>("Kappa_charger");
  charger.chargerIconSprite = "Icons/charger";
  charger.effectObject = scene.engine.CreateObject("effect", &charger.gameObject());
  // Hidden by hand, so that the check after the spawn shows that Spawn brings the body back.
  charger.body->SetActive(false);
  charger.Spawn(true, 0, 0, BonusType::None, 0, ArmourType::Normal);
  const std::string first = charger.chargerId;
  EXPECT_TRUE(platform::IsGuidText(first)) << first;
  EXPECT_FALSE(charger.effectObject->activeSelf());
  EXPECT_TRUE(charger.body->activeSelf());
  EXPECT_EQ(charger.kindIcon->picture, "Icons/charger");
  // The same object is spawned again without dying first; the identifier belongs to one life and
  // not to the object.
  charger.Spawn(true, 0, 0, BonusType::None, 0, ArmourType::Normal);
  EXPECT_NE(charger.chargerId, first);
  EXPECT_EQ(charger.ChargerId(), charger.chargerId);
}

// Unlike a plain enemy, the charger is done after one strike: it leaves the lane in that very
// frame but stays visible where it struck until its time is up.
TEST(Charger, StrikesOnceForTwoAndLeavesItsLaneAtOnce) {
  VariantScene scene;
  scene.Pool<ChargerEnemy>("Kappa", "Kappa_charger", 1).Pool<Enemy>("Grolm", "Grolm", 1).StartSpawner();
  scene.spawner->SpawnBatch({Entry("Kappa", true), Entry("Grolm", true)});
  ASSERT_EQ(scene.spawner->leftLane.size(), 2u);
  auto* charger = dynamic_cast<ChargerEnemy*>(scene.spawner->leftLane.head());
  ASSERT_NE(charger, nullptr);
  LaneEnemy* grolm = scene.spawner->leftLane.tail();
  // Far outside the attack distance, so that the only strike recorded is the charger's and the
  // lane still has an enemy to become its head.
  grolm->SetX(-300);
  charger->SetX(-20);

  scene.Frames(1);
  EXPECT_EQ(scene.playerHits, (std::vector<PlayerHit>{{true, 2}}));
  EXPECT_EQ(scene.pushBacks, (std::vector<bool>{false}));
  EXPECT_EQ(scene.spawner->leftLane.size(), 1u);
  EXPECT_EQ(scene.spawner->leftLane.head(), grolm) << "only the charger left the lane";
  EXPECT_EQ(charger->lane(), nullptr);
  EXPECT_EQ(scene.spawner->PoolSize("Kappa"), 1u);
  EXPECT_FALSE(charger->kindIcon->enabled());

  // No bounce and no second strike; it vanishes 1.5 s after its strike.
  scene.Seconds(1.4);
  EXPECT_EQ(charger->x(), -20);
  EXPECT_EQ(scene.playerHits.size(), 1u);
  EXPECT_TRUE(charger->gameObject().activeSelf());
  // With the 1.4 s before, this makes a little over 1.5 s since the strike, so the two checks
  // enclose the moment at which the charger vanishes.
  scene.Seconds(0.15);
  EXPECT_FALSE(charger->gameObject().activeSelf());
}

// ---- charge-only and charge-proof --------------------------------------------

struct ChargeBlow {
  const char* what;
  bool proof;
  AttackType type;
  int damage;
  bool killed;
  int healthAfter;
  bool accepted;
};

class ChargeRuledBlows : public ::testing::TestWithParam<ChargeBlow> {};

TEST_P(ChargeRuledBlows, GetThroughByTheChargedStrike) {
  const ChargeBlow& c = GetParam();
  CombatScene scene;
  // The two branches have different types, so both are cast to Enemy& to give the conditional one
  // common type and bind to the object itself.
  Enemy& enemy = c.proof ? static_cast<Enemy&>(scene.SpawnAt<ChargeProofEnemy>(-60, "Grolm_proof"))
                         : static_cast<Enemy&>(scene.SpawnAt<ChargeOnlyEnemy>(-60, "Grolm_charge"));
  platform::GameObject* display = scene.engine.CreateObject("display", &enemy.gameObject());
  // Set after the spawn but before the blow, because a killing blow must hide this object together
  // with the ground marker.
  static_cast<ChargeRuleEnemy&>(enemy).displayObject = display;

  EXPECT_EQ(enemy.TakeHit(c.type, c.damage), c.killed) << c.what;
  EXPECT_EQ(enemy.CurrentHealth(), c.healthAfter) << c.what;
  EXPECT_EQ(enemy.stunned, c.accepted && !c.killed) << c.what;
  EXPECT_EQ(display->activeSelf(), !c.killed) << c.what;
  EXPECT_EQ(enemy.groundMarker->enabled(), !c.killed) << c.what;
  EXPECT_EQ(scene.kills, c.killed ? 1 : 0) << c.what;
  scene.Seconds(0.5);
  if (!c.killed) {
    // The same knock-back as for a plain enemy: an accepted blow leads from -60 to -160, while an
    // ignored one leaves the enemy in place.
    EXPECT_NEAR(enemy.x(), c.accepted ? -160.0f : -60.0f, 1e-3) << c.what;
  }
}

// The disc shows how these rules differ from plain armour: it does nothing to the charge-only
// enemy and costs the charge-proof one its damage of 1, 3 to 2, instead of killing outright. The
// scythe's 10 ends at 0 and not below.
INSTANTIATE_TEST_SUITE_P(
    Variants, ChargeRuledBlows,
    ::testing::Values(
        ChargeBlow{"charge-only ignores a strike", false, AttackType::Hit, 1, false, 3, false},
        ChargeBlow{"charge-only ignores the scythe", false, AttackType::Hit, 10, false, 3, false},
        ChargeBlow{"charge-only ignores a disc", false, AttackType::Distant, 1, false, 3, false},
        ChargeBlow{"charge-only takes a charged strike", false, AttackType::ChargedHit, 2, false, 1, true},
        ChargeBlow{"charge-only dies of a charged strike", false, AttackType::ChargedHit, 3, true, 0, true},
        ChargeBlow{"charge-proof ignores a charged strike", true, AttackType::ChargedHit, 5, false, 3, false},
        ChargeBlow{"charge-proof takes a strike", true, AttackType::Hit, 1, false, 2, true},
        ChargeBlow{"charge-proof takes a disc's damage only", true, AttackType::Distant, 1, false, 2, true},
        ChargeBlow{"charge-proof dies of the scythe", true, AttackType::Hit, 10, true, 0, true}));

}  // namespace
}  // namespace bb
