#include "combat/bonus_pickup.h"

#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "level/run_counts.h"
#include "platform/engine.h"

namespace bb {

void BonusPickup::OnSpawned() {
  health = 1;
  // Never changes its animation or its bar colour.
  busy = true;
  scoreValue = 0;
}

bool BonusPickup::TakeHit(AttackType type, int damage) {
  (void)type;
  if (dying) return false;
  Stun();
  health -= damage;
  if (health > 0) {
    RedrawBar();
    return false;
  }
  HideBar();
  dying = true;
  GrantPickup();
  StartRoutine(HideSoon());
  return true;
}

void BonusPickup::GrantPickup() {
  ++RunCounts::Current().bonusesTaken[std::string(platform::EnumName(pickupType))];
  switch (pickupType) {
    case BonusType::ReachZone:
      if (StrikeZone::Instance) StrikeZone::Instance->GrantBonusReach(reachSize, reachBeats);
      break;
    case BonusType::Health:
      Hooks().HealPlayer(healthAmount, false);
      break;
    case BonusType::Force:
      Hooks().GrantForce();
      break;
    default:
      break;
  }
}

void BonusPickup::StrikePlayer() {
  if (dying) return;
  dying = true;
  HideBar();
  if (EnemySpawner* spawner = EnemySpawner::Instance) {
    if (Lane* lane = this->lane()) lane->Remove(*this);
    spawner->ReturnToPool(*this);
  }
  gameObject().SetActive(false);
}

platform::Routine BonusPickup::HideSoon() {
  co_await platform::WaitSeconds(kHideDelay);
  gameObject().SetActive(false);
}

}  // namespace bb
