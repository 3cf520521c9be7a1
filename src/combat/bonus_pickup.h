#pragma once
// A bonus standing still in a lane: one blow of any kind takes it and gives
// its bonus (reach, health or a charge point). It never walks, strikes back
// with a leap or scores.

#include "combat/enemy.h"

namespace bb {

class BonusPickup : public Enemy {
 public:
  static constexpr float kDestroyDelay = 0.05f;

  // ---- set on the template
  BonusType pickupType = BonusType::ReachZone;  // ReachZone, Health or Force
  int healthAmount = 1;
  int reachSize = 50;
  int reachBeats = 5;

  bool TakeHit(AttackType type, int damage) override;
  void TryLeapAttack() override {}
  bool IsBonusPickup() const override { return true; }

 protected:
  void OnSpawned() override;
  void OnSlideFinished() override {}

 private:
  void GrantPickup();
  platform::Routine DestroySoon();
};

}  // namespace bb
