#include "combat/bonus_pickup.h"

#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "level/run_counts.h"
#include "platform/engine.h"

namespace bb {

void BonusPickup::OnSpawned() {
  health = 1;
  // Never changes its animation or its bar colour; one blow takes it, so it shows no bar.
  busy = true;
  scoreValue = 0;
  HideBar();
  // A level's spawn names what the pickup gives (its icon shows it); without one it gives the template's.
  gives_ = bonusType != BonusType::None ? bonusType : pickupType;
  givesAmount_ = bonusType != BonusType::None ? bonusAmount : 0;
  // Taking it is no kill: the bonus is given here, never by the death of a carrier.
  bonusType = BonusType::None;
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
  if (gives_ == BonusType::None) return;
  ++RunCounts::Current().pickupsTaken[std::string(platform::EnumName(gives_))];
  if (givesAmount_ > 0) {
    // The spawn's bonus: what a carrier of it would give.
    bonusType = gives_;
    bonusAmount = givesAmount_;
    GrantBonus();
    bonusType = BonusType::None;
    return;
  }
  ++RunCounts::Current().bonusesTaken[std::string(platform::EnumName(gives_))];
  switch (gives_) {
    case BonusType::ReachZone:
      if (StrikeZone::Instance) StrikeZone::Instance->GrantBonusReach(reachSize, reachBeats);
      break;
    case BonusType::Health:
      if (PlayerCharacter::Instance) PlayerCharacter::Instance->Heal(healthAmount, false);
      break;
    case BonusType::Force:
      if (PlayerCharacter::Instance) PlayerCharacter::Instance->AddCharge(1, false);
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
  co_await platform::WaitSeconds(kHideSeconds);
  gameObject().SetActive(false);
}

}  // namespace bb
