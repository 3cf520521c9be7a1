/*
 * Turns a word into a test that can be asked again and again until its moment comes. The tests
 * keep no pointers to the fight: each call looks up the fighter, the spawner, the strikes or the
 * particles afresh, so a test may be made before they exist and answers false while they are
 * absent. Tests about enemies share one search through both lanes.
 */
#include "play/fight_shots.h"

#include <cmath>

#include "combat/bonus_pickup.h"
#include "combat/fight_particles.h"
#include "combat/jumper_enemy.h"
#include "combat/lane_strikes.h"
#include "combat/miniboss_enemy.h"
#include "combat/player_character.h"
#include "combat/thrown_disc.h"
#include "level/enemy_spawner.h"
#include "platform/animator.h"

namespace bb {
namespace {

// Picks out the lane members that are a T by their runtime type and stops at the first that passes
// the test. Without a spawner the answer is false.
template <class T, class Test>
bool AnyInLanes(Test test) {
  const EnemySpawner* spawner = EnemySpawner::Instance;
  if (!spawner) return false;
  for (const Lane* lane : {&spawner->leftLane, &spawner->rightLane}) {
    for (LaneEnemy* enemy : *lane) {
      if (const auto* found = dynamic_cast<const T*>(enemy); found && test(*found)) return true;
    }
  }
  return false;
}

const PlayerCharacter* Fighter() { return PlayerCharacter::Instance; }

}  // namespace

std::function<bool()> FightShots::When(const std::string& what) {
  // Two reaches from the start, standing (not mid-dash) so the zone has caught up with it.
  if (what == "far") {
    // The position is signed, so 320 to the left counts as far just as 320 to the right does.
    return [] { return Fighter() && !Fighter()->dashing && std::fabs(Fighter()->x) > 300; };
  }
  if (what == "weapon") {
    return [] {
      const PlayerCharacter* f = Fighter();
      // Idle alone is not enough: the attack animation must also be over and its elapsed time back
      // at 0.
      return f && f->weapon != WeaponType::None && !f->attackAnimPlaying && !f->dashing &&
             f->animState == PlayerAnimState::Idle && f->attackAnimElapsed == 0;
    };
  }
  // The idle pose of one weapon, its clip under way.
  const WeaponType idleWith = what == "idle_sword"    ? WeaponType::WeaponSword
                              : what == "idle_disc"   ? WeaponType::WeaponDisc
                              : what == "idle_scythe" ? WeaponType::WeaponScythe
                                                      : WeaponType::None;
  // None doubles as "not an idle word" here, and such a word falls through to the tests below.
  if (idleWith != WeaponType::None) {
    return [idleWith] {
      const PlayerCharacter* f = Fighter();
      // The state name is checked as well as the weapon, because the animator may still be in
      // another state. The first twentieth of the clip is passed over.
      return f && f->weapon == idleWith && f->animator && !f->dashing && f->animator->IsInState(f->idleStateName) &&
             f->animator->currentStateLength() > 0 && f->animator->normalizedTime() > 0.05f;
    };
  }
  if (what == "pickup") {
    return [] {
      return AnyInLanes<BonusPickup>([](const BonusPickup& pickup) {
        // Distances are compared without their sign, so either side of the fighter will do.
        return !pickup.dying && std::fabs(pickup.DistanceToPlayer()) < 420;
      });
    };
  }
  if (what == "disc") {
    return [] {
      const LaneStrikes* lanes = LaneStrikes::Instance;
      if (!lanes || !Fighter()) return false;
      for (const ThrownDisc* disc : lanes->discs) {
        // The disc must be more than 250 from the fighter along x, so one that has just left the
        // hand does not count.
        if (std::fabs(disc->gameObject().transform().localPosition.x - Fighter()->x) > 250) return true;
      }
      return false;
    };
  }
  if (what == "miss") return [] { return Fighter() && Fighter()->missMarker && Fighter()->missMarker->activeSelf(); };
  if (what == "miniboss") {
    return [] {
      return AnyInLanes<MinibossEnemy>([](const MinibossEnemy& boss) {
        return boss.IsArmoured() && !boss.dying && std::fabs(boss.DistanceToPlayer()) < 450;
      });
    };
  }
  if (what == "jump") {
    return [] { return AnyInLanes<JumperEnemy>([](const JumperEnemy& jumper) { return jumper.jumpingOver; }); };
  }
  if (what == "sparks") {
    // A kill's sparks a moment after the blow, spread out but still bright.
    return [] {
      const FightParticles* effects = FightParticles::Instance;
      // The emptiness check has to come before back(), which needs at least one particle.
      if (!effects || !effects->sparks || effects->sparks->particles().empty()) return false;
      const float age = effects->sparks->particles().back().age;
      // The age is that of the last particle in the list. The window is narrow, 0.08 to 0.15, so a
      // test asked too rarely can step right over it.
      return age > 0.08f && age < 0.15f;
    };
  }
  // Waits until the flash has run a little, rather than answering on its very first instant.
  if (what == "hit") return [] { return Fighter() && Fighter()->flashing && Fighter()->flashElapsed > 0.03f; };
  // An empty function converts to false, so the caller can tell an unknown word before calling it.
  return {};
}

}  // namespace bb
