/*
 * Turns away charged strikes; other blows, a disc included, cost just their damage.
 */
#include "combat/charge_proof_enemy.h"

#include "combat/blow_rules.h"

namespace bb {

bool ChargeProofEnemy::TakeHit(AttackType type, int damage) {
  if (!blows::Admits(blows::kChargeProof, type, damage)) return false;
  return TakeAcceptedBlow(damage);
}

}  // namespace bb
