#pragma once
// An enemy that only a charged strike can hurt.

#include "combat/charge_rule_enemy.h"

namespace bb {

class ChargeOnlyEnemy : public ChargeRuleEnemy {
 public:
  bool TakeHit(AttackType type, int damage) override;
};

}  // namespace bb
