#include "combat/charge_only_enemy.h"

namespace bb {

bool ChargeOnlyEnemy::TakeHit(AttackType type, int damage) {
  if (type != AttackType::ChargedHit) return false;
  return TakeAcceptedBlow(damage);
}

}  // namespace bb
