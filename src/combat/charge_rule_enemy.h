#pragma once
// Base of the two enemies whose blows depend on the charged strike: their
// display object, and how a blow that gets through is taken.

#include "combat/enemy.h"

namespace bb {

class ChargeRuleEnemy : public Enemy {
 public:
  // ---- set on the template
  platform::GameObject* displayObject = nullptr;  // hidden when it dies

 protected:
  // Stun, damage, then knock-back or death. True when it killed the enemy.
  bool TakeAcceptedBlow(int damage);
};

}  // namespace bb
