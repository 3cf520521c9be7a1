#pragma once
// The jumper: after chosen hits it leaps over the fighter and lands in the
// other lane; a blow it leaps at never fells it (only a disc does), and it
// takes no blow while in the air.

#include <vector>

#include "combat/enemy.h"

namespace bb {

class JumperEnemy : public Enemy {
 public:
  // ---- set on the template
  // For each hit it survives, whether it leaps over; hits past the end of
  // the list are taken like any enemy's, without a leap.
  std::vector<bool> jumpPattern;

  // ---- state
  int hitIndex = 0;
  bool jumpPending = false;
  bool jumpingOver = false;
  float jumpDelta = 0;

  void Spawn(bool left, float forward, float back, BonusType bonus, int amount, ArmourType armourType) override;
  bool TakeHit(AttackType type, int damage) override;
  void PlaceAt(float x) override;
  bool IsJumper() const override { return true; }

 protected:
  void FrameStep() override;
  void OnSlideFinished() override;

 private:
  bool JumpsAt(int hit) const;
  void Land();
};

}  // namespace bb
