// Lane strikes: ordinary and charged strikes at a lane's head, leaps into
// empty air, the sync phase, the scythe, thrown discs, push-back, swap and
// the zone highlights.

#include <gtest/gtest.h>

#include <cmath>

#include "combat/bonus_pickup.h"
#include "fighter_scene.h"

namespace bb {
namespace {

using test::FighterScene;

// A charge of 3 gives damage 4. The first enemy's single health point takes 1, and the 3 left over
// bring the second from 5 to 2, so it survives and moves up to be the lane's head.
TEST(LaneStrikes, ChargedStrikeGoesThroughTheFirstEnemyAndSpendsTheRestOnTheSecond) {
  FighterScene scene;
  Enemy& first = scene.Add(-40, 1, ArmourType::Normal, 7);
  Enemy& second = scene.Add(-80, 5, ArmourType::Normal, 7);
  scene.fighter->charge = 3;
  scene.NewBeat();
  scene.fighter->StrikeLeft();  // damage 4
  EXPECT_TRUE(first.dying);
  // The beat check set the multiplier from the combo.
  const int multiplier = scene.controller->multiplier;
  // Damage 4 carries a pierce factor of 1.5, and the product is rounded up: at multiplier 1, 7
  // points become 10.5 and score 11.
  EXPECT_EQ(scene.fighter->score, static_cast<int>(std::ceil(1.5f * static_cast<float>(7 * multiplier))));
  EXPECT_EQ(second.CurrentHealth(), 2);
  EXPECT_FALSE(second.dying);
  EXPECT_EQ(scene.spawner->leftLane.head(), &second);
  // The dash goes towards the first enemy struck.
  EXPECT_FLOAT_EQ(scene.fighter->dashTarget.x, -(40 - 20));
  EXPECT_EQ(scene.fighter->charge, 0);
}

// Damage 3 exceeds the head's 2 health, yet armour stops the whole blow: nothing is taken from the
// head and nothing carries on to the enemy behind. It still counts as landed, so the fighter
// dashes to 20 short of the head, 40 - 20.
TEST(LaneStrikes, ArmoredHeadAbsorbsAChargedStrike) {
  FighterScene scene;
  Enemy& armored = scene.Add(-40, 2, ArmourType::Armored);
  Enemy& behind = scene.Add(-80, 1);
  const LaneBlow blow = scene.strikes->PierceLane(true, 3);
  EXPECT_TRUE(blow.landed);
  EXPECT_EQ(armored.CurrentHealth(), 2);
  EXPECT_EQ(behind.CurrentHealth(), 1);
  EXPECT_EQ(scene.fighter->score, 0);
  EXPECT_FLOAT_EQ(blow.dashUnits, 20);
}

// Of damage 5 the pickup takes nothing and the enemy at -70 takes 2. The remaining 3 would easily
// kill the one at -130, so only the zone border, 100 units out, spares it.
TEST(LaneStrikes, ChargedStrikeStopsAtTheZoneBorderAndPassesBonusPickupsForFree) {
  FighterScene scene;
  platform::GameObject* object = scene.engine.CreateObject("Pickup", scene.field);
  auto* pickup = object->AddComponent<BonusPickup>();
  pickup->pickupType = BonusType::Force;
  pickup->Spawn(true, 0, 0, BonusType::None, 0, ArmourType::Normal);
  pickup->SetX(-30);
  // Pushed while the lane is still empty, the pickup becomes its head, and the strike has to pass
  // it before reaching an enemy.
  scene.spawner->leftLane.PushBack(*pickup);
  Enemy& inReach = scene.Add(-70, 2);
  Enemy& outside = scene.Add(-130, 1);
  EXPECT_TRUE(scene.strikes->PierceLane(true, 5).landed);
  EXPECT_EQ(scene.fighter->charge, 1);  // the pickup's force
  EXPECT_TRUE(inReach.dying);
  EXPECT_FALSE(outside.dying);
  EXPECT_EQ(scene.spawner->leftLane.head(), &outside);
}

// The index is the damage. The factor grows from damage 2 to 6; outside that range, as for 0, 1
// and 7 here, it falls back to 1.
TEST(LaneStrikes, PierceFactorsByDamage) {
  const float expected[] = {1.0f, 1.0f, 1.1f, 1.2f, 1.5f, 2.0f, 3.0f, 1.0f};
  for (int damage = 0; damage < 8; ++damage) {
    EXPECT_FLOAT_EQ(LaneStrikes::PierceFactor(damage), expected[damage]) << damage;
  }
}

// The steps build on one another: a miss makes the opposite head leap only if that head stands
// inside the zone, so the enemy at 140 stays put and the one at 60 jumps.
TEST(LaneStrikes, StrikeIntoEmptyAirMakesTheOtherHeadInReachLeap) {
  FighterScene scene;
  EXPECT_FALSE(scene.strikes->StrikeLane(true).landed);  // both lanes empty: nothing happens
  Enemy& far = scene.Add(140);
  EXPECT_FALSE(scene.strikes->StrikeLane(true).landed);
  EXPECT_FALSE(far.jumping);  // outside the zone
  Enemy& leftOut = scene.Add(-150);
  // With this one gone, the enemy added next is alone in the right lane and so its head, the one
  // that may leap.
  scene.spawner->rightLane.Remove(far);
  Enemy& right = scene.Add(60);
  EXPECT_FALSE(scene.strikes->StrikeLane(true).landed);  // the left head is out of reach
  EXPECT_TRUE(right.jumping);
  EXPECT_FALSE(leftOut.dying);
}

// The head at 30 survives with 1 health, and the dash stops 20 short of it, 30 - 20 = 10. The
// enemy at 60 is what slows the lanes: it is the second one within reach.
TEST(LaneStrikes, SecondEnemyInReachSlowsTheLanes) {
  FighterScene scene;
  Enemy& head = scene.Add(-30, 2);
  scene.Add(-60, 2);
  const LaneBlow blow = scene.strikes->StrikeLane(true);
  EXPECT_TRUE(blow.landed);
  EXPECT_EQ(head.CurrentHealth(), 1);
  EXPECT_FLOAT_EQ(blow.dashUnits, 10);
  EXPECT_EQ(scene.spawner->laneSpeed, scene.spawner->slowLaneSpeed);
}

// In the sync phase a strike counts without touching the lane. The enemy has a single health
// point, so any damage at all would have shown as a death.
TEST(LaneStrikes, SyncPhaseStrikesSlideZeroAndCountForTheMeter) {
  FighterScene scene;
  Enemy& enemy = scene.Add(-40, 1);
  scene.controller->syncPhase = true;
  const LaneBlow strike = scene.strikes->StrikeLane(true);
  EXPECT_TRUE(strike.landed);
  EXPECT_EQ(strike.dashUnits, 0);
  const LaneBlow pierce = scene.strikes->PierceLane(false, 3);  // an empty lane, still a success
  EXPECT_TRUE(pierce.landed);
  EXPECT_EQ(pierce.dashUnits, 0);
  // One from each call, the strike and the pierce into the empty lane alike.
  EXPECT_EQ(scene.controller->syncCount, 2);
  EXPECT_FALSE(enemy.dying);
}

// Both healths, 1 and 9, lie below the scythe's damage of ten, so one strike kills either. The
// score is 15 points times multiplier 2.
TEST(LaneStrikes, ScytheDealsTenAndScoresLikeAnyKill) {
  for (ArmourType armour : {ArmourType::Normal, ArmourType::Shielded}) {
    FighterScene scene;
    // Set by hand because StrikeLane is called directly here, without the fighter's beat check
    // that would derive it from the combo.
    scene.controller->multiplier = 2;
    scene.fighter->EquipWeapon(WeaponType::WeaponScythe, 3);
    Enemy& enemy = scene.Add(-40, armour == ArmourType::Normal ? 1 : 9, armour, 15);
    EXPECT_TRUE(scene.strikes->StrikeLane(true).landed);
    EXPECT_TRUE(enemy.dying);
    EXPECT_EQ(scene.fighter->score, 30);
    EXPECT_TRUE(scene.spawner->leftLane.empty());
  }
}

// A single call both drops the inactive head and strikes the next enemy. The blow must not be
// spent on the inactive one, whose health stays at 1.
TEST(LaneStrikes, InactiveHeadsAreClearedAndNeverStruck) {
  FighterScene scene;
  Enemy& gone = scene.Add(-20, 1);
  gone.gameObject().SetActive(false);
  Enemy& live = scene.Add(-50, 2);
  EXPECT_TRUE(scene.strikes->StrikeLane(true).landed);
  EXPECT_EQ(gone.CurrentHealth(), 1);
  EXPECT_EQ(live.CurrentHealth(), 1);
  EXPECT_FALSE(scene.spawner->leftLane.Contains(gone));
}

TEST(LaneStrikes, DiscIntoAnEmptyLaneFliesOnTo2000UnitsThenVanishes) {
  FighterScene scene;
  ThrownDisc* disc = scene.strikes->LaunchProjectile(false, 1000);
  // Kept because the object outlives its entry in the disc list: at 2.3 seconds the list is empty
  // but the position can still be read.
  platform::GameObject* object = &disc->gameObject();
  // 1000 units a second at 100 bpm: just over two seconds to pass 2000.
  scene.Seconds(1.9);
  ASSERT_EQ(scene.strikes->discs.size(), 1u);
  EXPECT_FALSE(disc->impacted);
  scene.Seconds(0.4);
  EXPECT_TRUE(scene.strikes->discs.empty());
  EXPECT_TRUE(disc->impacted);
  EXPECT_GT(object->transform().localPosition.x, 2000);
  scene.Seconds(0.6);
  // By now the object may be destroyed, so it is looked up by name instead of through the saved
  // pointers.
  EXPECT_EQ(scene.engine.Find("ThrownDisc"), nullptr);
}

// At 1000 units a second the disc has covered about 250 after the first wait, short of the enemy
// at 300. After the second it would have passed 350 too, so the enemy behind survives only because
// the first hit ends the flight.
TEST(LaneStrikes, DiscKillsTheHeadItReachesWhateverItsHealth) {
  FighterScene scene;
  Enemy& enemy = scene.Add(-300, 9, ArmourType::Armored, 5);
  Enemy& behind = scene.Add(-350, 1);
  scene.strikes->LaunchProjectile(true, 1000);
  scene.Seconds(0.25);
  EXPECT_FALSE(scene.strikes->discs.empty());
  scene.Seconds(0.2);
  EXPECT_TRUE(scene.strikes->discs.empty());
  EXPECT_TRUE(enemy.dying);
  EXPECT_FALSE(behind.dying);  // one disc, one enemy
  EXPECT_EQ(scene.fighter->score, 5);
}

TEST(LaneStrikes, PushBackSlidesAHeadInReachToItsZoneBorder) {
  FighterScene scene;
  Enemy& left = scene.Add(-30);
  Enemy& right = scene.Add(150);
  scene.strikes->PushBackLaneHead(true);
  scene.strikes->PushBackLaneHead(false);  // outside the zone: stays
  // A beat lasts 0.6 s here, so the slide takes 0.3 s and is over when the positions are read.
  scene.Seconds(0.4);  // half a beat
  EXPECT_NEAR(left.x(), -100, 1e-3);
  EXPECT_FLOAT_EQ(right.x(), 150);
}

// The swapped head goes in ahead of the enemy already waiting, so the lane's links must run from
// the newcomer to the old head.
TEST(LaneStrikes, SwapMovesTheHeadToTheFrontOfTheOtherLane) {
  FighterScene scene;
  Enemy& jumper = scene.Add(-30);
  Enemy& waiting = scene.Add(80);
  scene.strikes->SwapLaneHead(true, 999);
  EXPECT_TRUE(scene.spawner->leftLane.empty());
  EXPECT_EQ(scene.spawner->rightLane.head(), &jumper);
  EXPECT_EQ(Lane::Next(jumper), &waiting);
}

TEST(LaneStrikes, ZoneHalvesAreLitWhileAHeadStandsInside) {
  FighterScene scene;
  Enemy& left = scene.Add(-50);
  scene.Add(180);
  // The lighting follows the heads frame by frame, so a frame has to pass after every move before
  // the flags are read. With the border at 100, a head at 50 lights its half and one at 120 does
  // not.
  scene.Frames(1);
  EXPECT_TRUE(scene.zone->leftLit);
  EXPECT_FALSE(scene.zone->rightLit);
  left.SetX(-120);
  scene.Frames(1);
  EXPECT_FALSE(scene.zone->leftLit);
}

}  // namespace
}  // namespace bb
