#pragma once
// A bonus walking in with its lane: one blow of any kind takes it and gives
// its bonus (the one its spawn names, else the template's reach, health or
// charge point). It never strikes, leaps or scores; one that reaches the
// fighter untaken is lost and leaves its lane. It walks, so it never holds up
// the enemies behind it, and it is pooled: it goes out of play by going
// inactive, never by destroying its object.

#include "combat/enemy.h"

namespace bb {

class BonusPickup : public Enemy {
 public:
  static constexpr float kHideSeconds = 0.05f;

  // ---- set on the template: what it gives when its spawn names no bonus
  BonusType pickupType = BonusType::ReachZone;  // ReachZone, Health or Force
  int healthAmount = 1;
  int reachSize = 50;
  int reachBeats = 5;

  // What this spawn of it gives: the spawn's bonus (any type, with its amount) or the template's.
  BonusType Gives() const { return gives_; }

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

  BonusType gives_ = BonusType::None;
  int givesAmount_ = 0;
};

}  // namespace bb
