#pragma once
// The animation states of an enemy. The numbers go into the animator's
// "animationNumber", so they are fixed.

#include <string_view>

namespace bb {

enum class EnemyAnimState {
  Idle = -1,
  Preattack = 1,
  Attack = 2,
  DeathBottom = 31,
  DeathHigh = 32,
  DeathMiddle = 33,
  DeathUppercut = 34,
  Damage = 41,
  Dash = 51,
  DeathWeapon1 = 61,
  DeathWeapon2 = 62,
  DeathWeapon3 = 63,
};

// The animator state a value plays; empty for a number outside the table.
constexpr std::string_view AnimStateName(EnemyAnimState state) {
  switch (state) {
    case EnemyAnimState::Idle: return "walk_cycle";
    case EnemyAnimState::Preattack: return "prepare_attack";
    case EnemyAnimState::Attack: return "attack";
    case EnemyAnimState::DeathBottom: return "death_bottom_attack";
    case EnemyAnimState::DeathHigh: return "death_high_attack";
    case EnemyAnimState::DeathMiddle: return "death_middle_attack";
    case EnemyAnimState::DeathUppercut: return "death_uppercut_attack";
    case EnemyAnimState::Damage: return "damage";
    case EnemyAnimState::Dash: return "dash";
    case EnemyAnimState::DeathWeapon1: return "death_weapon1";
    case EnemyAnimState::DeathWeapon2: return "death_weapon2";
    case EnemyAnimState::DeathWeapon3: return "death_weapon3";
  }
  return {};
}

constexpr bool IsDeathState(EnemyAnimState state) {
  const int n = static_cast<int>(state);
  return (n >= 31 && n <= 34) || (n >= 61 && n <= 63);
}

}  // namespace bb
