/*
 * Applies a blow the caller has already checked: survivors are marked for knock-back, the rest are
 * hidden and go to Die.
 */
#include "combat/charge_rule_enemy.h"

namespace bb {

bool ChargeRuleEnemy::TakeAcceptedBlow(int damage) {
  if (dying) return false;
  Stun();
  health -= damage;
  if (health > 0) {
    knockbackPending = true;
    RedrawBar();
    return false;
  }
  health = 0;
  if (healthBar) healthBar->size = {0, 0};
  Show(groundMarker, false);
  Show(displayObject, false);
  dying = true;
  Die();
  return true;
}

}  // namespace bb
