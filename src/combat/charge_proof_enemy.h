#pragma once
// An enemy that a charged strike cannot hurt: the strike stops at it without
// touching it. Every other blow gets through.

#include "combat/charge_rule_enemy.h"

namespace bb {

class ChargeProofEnemy : public ChargeRuleEnemy {
 public:
  bool TakeHit(AttackType type, int damage) override;
  bool IsChargeProof() const override { return true; }
};

}  // namespace bb
