/*
 * Turns away all but a charged strike before any stun or damage.
 */
#include "combat/charge_only_enemy.h"

#include "combat/blow_rules.h"

namespace bb {

bool ChargeOnlyEnemy::TakeHit(AttackType type, int damage) {
  if (!blows::Admits(blows::kChargeOnly, type, damage)) return false;
  return TakeAcceptedBlow(damage);
}

}  // namespace bb
