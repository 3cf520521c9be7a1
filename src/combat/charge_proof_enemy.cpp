#include "combat/charge_proof_enemy.h"

namespace bb {

bool ChargeProofEnemy::TakeHit(AttackType type, int damage) {
  if (type == AttackType::ChargedHit) return false;
  return TakeAcceptedBlow(damage);
}

}  // namespace bb
