// Enemies: blows by armour, striking the fighter, slides, bonuses, death.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/fight_particles.h"
#include "combat_scene.h"
#include "level/enemy_spawner.h"
#include "progress/experience_store.h"
#include "platform/log.h"
#include "platform/screen.h"

namespace bb {
namespace {

using test::CombatScene;
using test::PlayerHit;

// One row of the blow table: an enemy with this armour and start health takes one blow, and the
// last three fields say what must follow. The text in what is printed with a failing check, so
// that the row can be told from the others.
struct BlowCase {
  const char* what;
  ArmourType armour;
  AttackType type;
  int damage;
  int health;
  // Holds both the value TakeHit returns and the dying flag, and it decides whether the run clock
  // counts one kill or none.
  bool killed;
  int healthAfter;
  bool accepted;  // stunned and, when it survives, knocked back
};

class EnemyBlows : public ::testing::TestWithParam<BlowCase> {};

// Checks each row twice: right after the blow for health, stun, death and the kill count, then
// half a second later for the knock-back, which moves the enemy only once frames have run.
TEST_P(EnemyBlows, AreTakenByArmour) {
  const BlowCase& c = GetParam();
  CombatScene scene;
  Enemy& enemy = scene.SpawnAt(-60, "Kappa", c.health, c.armour);
  EXPECT_EQ(enemy.TakeHit(c.type, c.damage), c.killed) << c.what;
  EXPECT_EQ(enemy.CurrentHealth(), c.healthAfter) << c.what;
  // A killing blow is accepted too but leaves no stun, so stunned is expected only when accepted
  // holds and killed does not.
  EXPECT_EQ(enemy.stunned, c.accepted && !c.killed) << c.what;
  EXPECT_EQ(enemy.dying, c.killed) << c.what;
  EXPECT_EQ(scene.kills, c.killed ? 1 : 0) << c.what;
  // A survivor of an accepted blow is knocked back by the base reach after the dash.
  scene.Seconds(0.5);
  // The left base reach is 100, so a survivor of an accepted blow goes from -60 to -160. An
  // ignored blow leaves it at -60: SpawnAt puts the enemy in no lane, so no lane walk moves it.
  const float expected = c.accepted && !c.killed ? -160.0f : -60.0f;
  if (!c.killed) {
    EXPECT_NEAR(enemy.x(), expected, 1e-3) << c.what;
  }
}

// A disc takes 9 health to 0 with a damage of 1, so its damage does not count here. The scythe's
// 10 against a health of 3 also ends at 0, not -7. Armour and shield mirror each other on the
// charged strike: armour ignores even a damage of 6, while the shield lets 2 through, from 5 to 3.
INSTANTIATE_TEST_SUITE_P(
    Armour, EnemyBlows,
    ::testing::Values(
        BlowCase{"plain strike", ArmourType::Normal, AttackType::Hit, 1, 3, false, 2, true},
        BlowCase{"disc kills a plain enemy whatever its health", ArmourType::Normal, AttackType::Distant, 1, 9,
                 true, 0, true},
        BlowCase{"disc kills an armoured one", ArmourType::Armored, AttackType::Distant, 1, 9, true, 0, true},
        BlowCase{"armour ignores a charged strike", ArmourType::Armored, AttackType::ChargedHit, 6, 2, false, 2,
                 false},
        BlowCase{"armour takes a strike", ArmourType::Armored, AttackType::Hit, 1, 3, false, 2, true},
        BlowCase{"shield ignores a strike of 1", ArmourType::Shielded, AttackType::Hit, 1, 3, false, 3, false},
        BlowCase{"shield takes the scythe", ArmourType::Shielded, AttackType::Hit, 10, 3, true, 0, true},
        BlowCase{"shield takes a charged strike", ArmourType::Shielded, AttackType::ChargedHit, 2, 5, false, 3,
                 true}));

// An armour value with no rule of its own must make TakeHit log the enemy's name and refuse the
// blow, with health, stun and death left as they were.
TEST(Enemy, AnArmourOutsideTheThreeIsReportedAndTheEnemyWalksOn) {
  CombatScene scene;
  Enemy& enemy = scene.SpawnAt(-60, "Grolm_7", 3, static_cast<ArmourType>(7));
  platform::LogCapture log;
  // The disc is used because it fells plain and armoured enemies at any health, so surviving it
  // shows that no armour rule was applied.
  EXPECT_FALSE(enemy.TakeHit(AttackType::Distant, 1));
  EXPECT_TRUE(log.Contains("PROBLEM DESTROYING Grolm_7"));
  EXPECT_EQ(enemy.CurrentHealth(), 3);
  EXPECT_FALSE(enemy.dying);
  EXPECT_FALSE(enemy.stunned);
}

// With a start health of 3 each point is worth 56.4 of bar width: 3 x 56.4 = 169.2, and 2 x 56.4 =
// 112.8 after one strike. At death the height of 425 goes to zero as well.
TEST(Enemy, BarWidthFollowsHealthAndVanishesAtDeath) {
  CombatScene scene;
  Enemy& enemy = scene.SpawnAt(-60, "Kappa", 3);
  EXPECT_NEAR(enemy.healthBar->size.x, 169.2f, 1e-3);
  EXPECT_EQ(enemy.healthBar->size.y, 425);
  enemy.TakeHit(AttackType::Hit, 1);
  EXPECT_NEAR(enemy.healthBar->size.x, 112.8f, 1e-3);
  enemy.TakeHit(AttackType::Hit, 2);
  EXPECT_EQ(enemy.healthBar->size, (platform::Vec2{0, 0}));
  EXPECT_FALSE(enemy.healthBar->enabled());
  EXPECT_FALSE(enemy.groundMarker->enabled());
  // A blow on an enemy already dying changes nothing and kills nothing twice.
  EXPECT_FALSE(enemy.TakeHit(AttackType::Distant, 1));
  EXPECT_EQ(scene.kills, 1);
}

// The attack distance is 25 and the comparison is strict: -25 does not strike, -24.9 does. The
// strike, the push-back of the other lane and the start of the bounce all happen within the same
// frame.
TEST(Enemy, StrikesOnlyInsideTheAttackDistanceThenBouncesBack) {
  CombatScene scene;
  Enemy& enemy = scene.SpawnAt(-25);
  scene.Frames(3);
  EXPECT_TRUE(scene.playerHits.empty()) << "exactly at attackDistance it does not strike";

  enemy.SetX(-24.9f);
  scene.Frames(1);
  // The pair holds the side the strike came from, true for left, and its damage.
  ASSERT_EQ(scene.playerHits, (std::vector<PlayerHit>{{true, 1}}));
  EXPECT_EQ(scene.pushBacks, (std::vector<bool>{false})) << "the head of the other lane is pushed back";
  EXPECT_TRUE(enemy.IsSliding());
  EXPECT_EQ(enemy.animState, EnemyAnimState::Dash);
  // The bounce takes it back by the base reach over half a beat (0.3 s).
  scene.Seconds(0.4);
  EXPECT_FALSE(enemy.IsSliding());
  // The bounce starts from where the enemy struck: -24.9 - 100 = -124.9.
  EXPECT_NEAR(enemy.x(), -124.9f, 1e-3);
  scene.Seconds(1);
  EXPECT_EQ(scene.playerHits.size(), 1u) << "no second strike before it walks back in";

  // Stands in for the walk back in, since the enemy is in no lane. Being inside the distance again
  // is enough for a second strike.
  enemy.SetX(-20);
  scene.Frames(1);
  EXPECT_EQ(scene.playerHits.size(), 2u);
}

// The damage of a blow taken in mid-bounce counts, 3 to 2, but its knock-back is dropped and not
// saved for later. Otherwise the enemy would end near -220 instead of at -20 - 100 = -120.
TEST(Enemy, AHitDuringABounceLosesItsKnockBack) {
  CombatScene scene;
  Enemy& enemy = scene.SpawnAt(-20);
  scene.Frames(1);  // strikes and starts bouncing back to -120
  ASSERT_TRUE(enemy.IsSliding());
  EXPECT_FALSE(enemy.TakeHit(AttackType::Hit, 1));
  scene.Seconds(1);
  EXPECT_NEAR(enemy.x(), -120, 1e-3);
  // A flag left set here would mean that a knock-back is still waiting or running after the
  // bounce.
  EXPECT_FALSE(enemy.recoiling);
  EXPECT_EQ(enemy.CurrentHealth(), 2);
}

// The right reach is 100, so 140 lies outside the zone and 90 inside. The zone sets both the
// animation and the bar colour, but only while the enemy is not stunned.
TEST(Enemy, ShowsPreparingInsideTheZoneAndIsLeftAloneWhileStunned) {
  CombatScene scene;
  Enemy& enemy = scene.SpawnAt(140);
  scene.Frames(1);
  EXPECT_EQ(enemy.animState, EnemyAnimState::Idle);
  EXPECT_EQ(enemy.healthBar->color, enemy.normalBarColour);
  enemy.SetX(90);
  scene.Frames(1);
  EXPECT_EQ(enemy.animState, EnemyAnimState::Preattack);
  EXPECT_EQ(enemy.healthBar->color, enemy.inReachBarColour);

  // Stunned for half a second: leaving the zone does not change its look meanwhile.
  enemy.TakeHit(AttackType::Hit, 1);
  // 400 is well outside the zone, and the knock-back from the blow only leads further out, so the
  // look held meanwhile can come from the stun alone.
  enemy.SetX(400);
  scene.Seconds(0.4);
  EXPECT_TRUE(enemy.busy);
  EXPECT_EQ(enemy.animState, EnemyAnimState::Preattack);
  // Brings the time since the blow to 0.6 s, past the stun of half a second. The look must then
  // catch up with the position without another call.
  scene.Seconds(0.2);
  EXPECT_FALSE(enemy.stunned);
  EXPECT_EQ(enemy.animState, EnemyAnimState::Idle);
  EXPECT_EQ(enemy.healthBar->color, enemy.normalBarColour);
}

// Enemies are reused, so Spawn has to undo whatever the last life left behind. The first half
// checks a left, armoured enemy with a bonus; the second spawns the same object on the right with
// a shield and none.
TEST(Enemy, SpawnResetsTheEnemyForItsSideAndArmour) {
  CombatScene scene;
  Enemy& enemy = scene.MakeEnemy("Grolm_strong", 4);
  enemy.Spawn(true, 30, 20, BonusType::WeaponDisc, 3, ArmourType::Armored);
  EXPECT_EQ(enemy.CurrentHealth(), 4);
  EXPECT_EQ(enemy.body->transform().localPosition.x, -12);
  // A negative scale mirrors the body for the left side; its offset changes sign with the side
  // too, -12 against 12.
  EXPECT_LT(enemy.body->transform().localScale.x, 0);
  EXPECT_TRUE(enemy.armourObject->activeSelf());
  EXPECT_FALSE(enemy.shieldObject->activeSelf());
  // WeaponDisc takes the fifth of the six pictures that MakeEnemy puts in bonusSprites, so the
  // order of that list matters.
  EXPECT_EQ(enemy.bonusIcon->picture, "Icons/disc");
  EXPECT_EQ(enemy.kindIcon->picture, "Icons/armored");
  EXPECT_FALSE(enemy.kindIcon->enabled());
  EXPECT_EQ(enemy.boxForward, 30);
  EXPECT_EQ(enemy.attackDistance, 25);

  // Taken again while its death still plays: it starts clean and stays active.
  enemy.SetX(-60);
  enemy.TakeHit(AttackType::Distant, 1);
  enemy.Spawn(false, 0, 0, BonusType::None, 0, ArmourType::Shielded);
  // Two seconds outlast a death, which ends by deactivating the object. If Spawn did not stop the
  // old one, it would switch off the new enemy here.
  scene.Seconds(2);
  EXPECT_TRUE(enemy.gameObject().activeSelf());
  EXPECT_FALSE(enemy.dying);
  EXPECT_EQ(enemy.body->transform().localPosition.x, 12);
  EXPECT_GT(enemy.body->transform().localScale.x, 0);
  EXPECT_FALSE(enemy.armourObject->activeSelf());
  EXPECT_TRUE(enemy.shieldObject->activeSelf());
  EXPECT_TRUE(enemy.bonusIcon->picture.empty());
  EXPECT_TRUE(enemy.healthBar->enabled());
}

// Each bonus must reach its own receiver and no other, so every pass checks all four. A health of
// 1 lets a single strike kill.
TEST(Enemy, DeathGrantsTheBonusOnce) {
  struct Case {
    BonusType bonus;
    int amount;
  };
  // The last case is a bonus value without a receiver: nothing is granted, yet the kill still
  // counts.
  for (const Case c : {Case{BonusType::ReachZone, 40}, Case{BonusType::Health, 2}, Case{BonusType::Force, 1},
                       Case{BonusType::WeaponScythe, 5}, Case{static_cast<BonusType>(9), 3}}) {
    CombatScene scene;
    Enemy& enemy = scene.SpawnAt(-60, "Kappa", 1, ArmourType::Normal, c.bonus, c.amount);
    EXPECT_TRUE(enemy.TakeHit(AttackType::Hit, 1));
    const int which = static_cast<int>(c.bonus);
    // A reach bonus of 40 adds that much reach and lasts 5 beats; the duration does not come from
    // the amount.
    EXPECT_EQ(scene.zone->bonusReachLeft, which == 1 ? 40.0f : 0.0f) << which;
    EXPECT_EQ(scene.zone->bonusBeats, which == 1 ? 5 : 0) << which;
    EXPECT_EQ(scene.heals, (which == 2 ? decltype(scene.heals){{2, false}} : decltype(scene.heals){})) << which;
    EXPECT_EQ(scene.charges, (which == 3 ? decltype(scene.charges){{1, false}} : decltype(scene.charges){}))
        << which;
    EXPECT_EQ(scene.weapons,
              (which == 6 ? decltype(scene.weapons){{WeaponType::WeaponScythe, 5}} : decltype(scene.weapons){}))
        << which;
    EXPECT_EQ(scene.kills, 1);
  }
}

TEST(Enemy, NoHealthBonusOnTerror) {
  CombatScene scene;
  // Must be set before the enemy is spawned: Spawn itself drops the health bonus, so neither the
  // type nor the icon is there before the blow.
  scene.manager->difficulty = Difficulty::Terror;
  Enemy& enemy = scene.SpawnAt(-60, "Kappa", 1, ArmourType::Normal, BonusType::Health, 3);
  EXPECT_EQ(enemy.bonusType, BonusType::None);
  EXPECT_TRUE(enemy.bonusIcon->picture.empty());
  enemy.TakeHit(AttackType::Hit, 1);
  EXPECT_TRUE(scene.heals.empty());
}

TEST(Enemy, EveryKindWordInTheNameCountsAKill) {
  CombatScene scene;
  auto* store = scene.engine.CreateObject("ExperienceStore")->AddComponent<ExperienceStore>();
  // Kappa_Jumper holds two kind words and counts as both basic and jumper, Grolm counts as heavy,
  // and Skeleton adds to none of the kinds checked below, only to the total.
  for (const char* name : {"Kappa_Jumper", "Grolm", "Skeleton"}) {
    scene.SpawnAt(-60, name, 1).TakeHit(AttackType::Hit, 1);
  }
  // Three kills in all; each kind word in a name counts once for its kind.
  EXPECT_EQ(store->Stat(StatKind::MobsAll), 3);
  EXPECT_EQ(store->Stat(StatKind::MobBasic), 1);
  EXPECT_EQ(store->Stat(StatKind::MobJumper), 1);
  EXPECT_EQ(store->Stat(StatKind::MobHeavy), 1);
  EXPECT_EQ(store->Stat(StatKind::MobBoss), 0);
}

// Both bursts grow in step with the quality level: 10 sparks and 4 specks of dust for each level
// counted from one, so level 2 gives 3 x 10 = 30 and 3 x 4 = 12.
TEST(FightParticles, AKillBurstsSparksAtTheEnemyAsManyAsTheQualityLevelAllows) {
  struct Case {
    int quality;
    std::size_t sparks, dust;
  } cases[] = {{0, 10, 4}, {1, 20, 8}, {2, 30, 12}, {3, 40, 16}};
  for (const Case& c : cases) {
    platform::QualitySettings::SetQualityLevel(c.quality);
    CombatScene scene;
    FightParticles* effects = FightParticles::Build(scene.engine);
    // Instance is static and outlives a pass, so it must point at the effects just built and not
    // at those of the scene before.
    ASSERT_EQ(FightParticles::Instance, effects);
    Enemy& enemy = scene.SpawnAt(-60, "Kappa", 1);
    // Read before the blow, as the place the sparks must start from. The burst is made inside
    // TakeHit, so no frame is needed before counting.
    const platform::Vec3 feet = enemy.gameObject().WorldPosition();
    enemy.TakeHit(AttackType::Hit, 1);
    ASSERT_EQ(effects->sparks->particles().size(), c.sparks) << "quality " << c.quality;
    for (const platform::Particle& p : effects->sparks->particles()) {
      EXPECT_FLOAT_EQ(p.position.x, feet.x);
      EXPECT_FLOAT_EQ(p.position.y, feet.y + FightParticles::kSparkHeight);
    }
    // A slide to the left kicks the dust back to the right, and the other way round.
    FightParticles::Dash({100, 0, 0}, true);
    ASSERT_EQ(effects->dust->particles().size(), c.dust) << "quality " << c.quality;
    for (const platform::Particle& p : effects->dust->particles()) EXPECT_GT(p.velocity.x, 0);
    // Without this the first burst, flying to the right, would still be in the list and fail the
    // check for the second.
    effects->dust->Clear();
    FightParticles::Dash({100, 0, 0}, false);
    for (const platform::Particle& p : effects->dust->particles()) EXPECT_LT(p.velocity.x, 0);
    // Bursts only: once their life is over nothing is left and nothing new comes.
    scene.engine.StepFrames(30);
    EXPECT_TRUE(effects->sparks->particles().empty());
    EXPECT_TRUE(effects->dust->particles().empty());
  }
  // The level is set through a static call and not held by a scene, so the loop's last value of 3
  // would otherwise carry over into later tests.
  platform::QualitySettings::SetQualityLevel(1);
  // Without the effects (a headless run builds none) a kill still counts.
  CombatScene scene;
  scene.SpawnAt(-60, "Kappa", 1).TakeHit(AttackType::Hit, 1);
  EXPECT_EQ(scene.kills, 1);
}

// The weapon in hand chooses the group of death animations: 31 to 34 without one, 61 to 63 with
// the sword. The tests accept a whole range because any state of the group will do.
TEST(Enemy, DeathPlaysAndDeactivatesTheEnemy) {
  for (const WeaponType weapon : {WeaponType::None, WeaponType::WeaponSword}) {
    CombatScene scene;
    scene.weapon = weapon;
    Enemy& enemy = scene.SpawnAt(-60);
    enemy.TakeHit(AttackType::Distant, 1);
    EXPECT_TRUE(enemy.busy);
    // Rounds up to 5 frames, about 0.167 s, which is past the dash of 0.1 s. The enemy is busy
    // from the blow on, but its death state is checked only after the dash.
    scene.Seconds(0.15);  // the fighter's dash
    const int state = static_cast<int>(enemy.animState);
    if (weapon == WeaponType::None) {
      EXPECT_TRUE(state >= 31 && state <= 34) << state;
    } else {
      EXPECT_TRUE(state >= 61 && state <= 63) << state;
    }
    EXPECT_FALSE(enemy.kindIcon->enabled());
    EXPECT_TRUE(enemy.gameObject().activeSelf());
    scene.Seconds(1);
    EXPECT_FALSE(enemy.gameObject().activeSelf());
  }
}

TEST(Enemy, LeapsOntoTheFighterUnlessItIsInvulnerable) {
  CombatScene scene;
  // Away from zero, so that a leap to the fighter can be told from one to the origin. SpawnAt then
  // puts the enemy at 500 + 80 = 580.
  scene.playerX = 500;
  Enemy& enemy = scene.SpawnAt(80);
  scene.invulnerable = true;
  enemy.TryLeapAttack();
  scene.Frames(5);
  EXPECT_TRUE(scene.playerHits.empty());
  EXPECT_FALSE(enemy.jumping);

  scene.invulnerable = false;
  enemy.TryLeapAttack();
  EXPECT_TRUE(enemy.jumping);
  scene.Seconds(0.07);
  ASSERT_EQ(scene.playerHits, (std::vector<PlayerHit>{{false, 1}}));
  // It landed on the fighter and bounces back by the base reach.
  scene.Seconds(0.35);
  // The bounce is measured from the landing point, 500 + 100 = 600; from the place where it leapt
  // off it would end at 680.
  EXPECT_NEAR(enemy.x(), 600, 1e-3);
  EXPECT_FALSE(enemy.jumping);
  EXPECT_EQ(scene.playerHits.size(), 1u);
}

TEST(Enemy, RetreatsBeyondTheFieldAndDeactivates) {
  CombatScene scene;
  Enemy& enemy = scene.SpawnAt(-300);
  enemy.Retreat();
  // Runs 10 frames, about 0.33 s: the slide is over but the enemy is still active. Three more
  // frames pass the moment it is switched off.
  scene.Seconds(0.31);
  // Half the field (500) minus its distance (300) plus 200 further out.
  EXPECT_NEAR(enemy.x(), -700, 1e-3);
  EXPECT_TRUE(enemy.gameObject().activeSelf());
  scene.Seconds(0.1);
  EXPECT_FALSE(enemy.gameObject().activeSelf());
}

TEST(Enemy, PlaceAtStopsASlide) {
  CombatScene scene;
  Enemy& enemy = scene.SpawnAt(-300);
  enemy.SlideBy(-100, 1);
  scene.Frames(2);
  // Placing must also cancel the slide, or the next frame would overwrite -250 with a point on the
  // old path. That is why the position is compared exactly after three more frames.
  enemy.PlaceAt(-250);
  EXPECT_FALSE(enemy.IsSliding());
  scene.Frames(3);
  EXPECT_EQ(enemy.x(), -250);
  EXPECT_EQ(enemy.gameObject().transform().localPosition.z, 0);
}

// A replay's snapshot puts an enemy back where the recorded blow met it; an
// enemy in a knock-back then slid on in the recorded run, so it does here.
TEST(Enemy, AReplaySnapshotLeavesASlideUnderWayRunning) {
  CombatScene scene;
  auto* spawner = scene.engine.CreateObject("EnemySpawner")->AddComponent<EnemySpawner>();
  spawner->fieldRoot = scene.field;
  Enemy& pushed = scene.SpawnAt(200);
  Enemy& still = scene.SpawnAt(-300);
  pushed.replayId = "pushed";
  still.replayId = "still";
  // SpawnAt leaves an enemy outside the lanes, so the test puts each into the lane of its side
  // before the stamp is applied.
  spawner->rightLane.PushBack(pushed);
  spawner->leftLane.PushBack(still);
  pushed.SlideBy(90, 1);
  scene.Frames(3);
  const float sliddenTo = pushed.x();
  ASSERT_GT(sliddenTo, 200);
  // The sliding enemy is stamped with the place it already has, the resting one with a place 10
  // further in. The first must keep its slide and the second must move at once.
  spawner->ApplyPositionStamp({{"pushed", sliddenTo}, {"still", -290}});
  EXPECT_TRUE(pushed.IsSliding());
  EXPECT_FLOAT_EQ(still.x(), -290);
  scene.Frames(3);
  // The slide covers 90 in one second at an even pace, so 6 frames or 0.2 s make 18 and the enemy
  // stands at 218. A slide restarted or stopped by the stamp would miss this.
  EXPECT_NEAR(pushed.x(), 200 + 90 * 6 * CombatScene::kFrame, 1e-3);
}

}  // namespace
}  // namespace bb
