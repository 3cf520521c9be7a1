#pragma once
// A bonus walking in with its lane: one blow of any kind takes it and gives
// its bonus (reach, health or a charge point). It never strikes, leaps or
// scores; one that reaches the fighter untaken is lost and leaves its lane.
// It walks, so it never holds up the enemies behind it, and it is pooled: it
// goes out of play by going inactive, never by destroying its object.

#include "combat/enemy.h"

namespace bb {

class BonusPickup : public Enemy {
 public:
  static constexpr float kHideDelay = 0.05f;

  // ---- set on the template
  BonusType pickupType = BonusType::ReachZone;  // ReachZone, Health or Force
  int healthAmount = 1;
  int reachSize = 50;
  int reachBeats = 5;

  bool TakeHit(AttackType type, int damage) override;
  void TryLeapAttack() override {}
  void StrikePlayer() override;
  bool IsBonusPickup() const override { return true; }

 protected:
  void OnSpawned() override;
  void OnSlideFinished() override {}

 private:
  void GrantPickup();
  platform::Routine HideSoon();
};

}  // namespace bb
