// The fewest actions that fell an enemy: what the level generator's cost
// table is checked against.

#include "combat/blow_rules.h"

#include <gtest/gtest.h>

namespace bb {
namespace {

using blows::Actions;

TEST(BlowRules, FewestActionsByGuardAndHealth) {
  struct Case {
    const char* what;
    blows::Guard guard;
    int health;
    Actions expected;
  };
  const Case cases[] = {
      {"one health: one strike", blows::kOpen, 1, {0, 1}},
      {"two health: a charge, then the charged strike", blows::kOpen, 2, {1, 1}},
      {"six health: the largest charge fells it at one strike", blows::kOpen, 6, {5, 1}},
      {"seven health: more than one charged strike deals", blows::kOpen, 7, {5, 2}},
      {"twelve health: two full charges", blows::kOpen, 12, {10, 2}},
      {"a shield on one health still wants a charge", blows::kShield, 1, {1, 1}},
      {"a charge-only guard charges before every strike", blows::kChargeOnly, 7, {5, 2}},
      {"armour: ordinary strikes only", blows::kArmour, 3, {0, 3}},
      {"a charge passes through the ghost", blows::kChargeProof, 2, {0, 2}},
      {"nothing left to fell", blows::kOpen, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    const Actions got = blows::FewestActions(c.guard, c.health);
    EXPECT_EQ(got, c.expected) << c.what << ": " << got.charges << " charges, " << got.strikes << " strikes";
  }
}

TEST(BlowRules, AJumpersLeapsAreOrdinaryStrikesThatNeverFellIt) {
  struct Case {
    int health;
    int leaps;
    Actions expected;
  };
  const Case cases[] = {
      {3, 1, {1, 2}},  // the built-in jumper: a strike it leaps at, then a charge and a strike
      {3, 2, {0, 3}},  // two leaps leave it one health for a third strike
      {2, 5, {0, 2}},  // more leaps than health: each leap still leaves it one
      {3, 0, {2, 1}},  // no leap: as any enemy of three health
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blows::JumperActions(c.health, c.leaps), c.expected) << c.health << " health, " << c.leaps << " leaps";
  }
}

TEST(BlowRules, OnlyTheScythesDamageGetsPastAShieldAsAnOrdinaryStrike) {
  EXPECT_FALSE(blows::Admits(blows::kShield, AttackType::Hit, blows::StrikeDamage(WeaponType::WeaponSword)));
  EXPECT_TRUE(blows::Admits(blows::kShield, AttackType::Hit, blows::StrikeDamage(WeaponType::WeaponScythe)));
  // The stone Grolm turns the scythe away too, and a disc.
  EXPECT_FALSE(blows::Admits(blows::kChargeOnly, AttackType::Hit, blows::kScytheDamage));
  EXPECT_FALSE(blows::Admits(blows::kChargeOnly, AttackType::Distant, blows::kDiscDamage));
  EXPECT_TRUE(blows::Admits(blows::kChargeOnly, AttackType::ChargedHit, blows::ChargedDamage(0)));
}

}  // namespace
}  // namespace bb
