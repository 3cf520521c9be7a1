#pragma once
// The enemy kinds a level document can name: the last "/"-separated part of a
// SpawnInfo's prefabPath is the kind key, and the key picks the spawner's pool
// and the armour the enemy wears. Keys are case-sensitive and compared whole.

#include <optional>
#include <span>
#include <string_view>

#include "level/armour_type.h"

namespace bb {

struct EnemyKind {
  std::string_view key;
  std::string_view pool;
  ArmourType armour = ArmourType::Normal;
  // Spawns only while its lane is empty.
  bool needsEmptyLane = false;
};

// "Enemies/Heavy/Grolm_strong" -> "Grolm_strong"; a path without "/" is its own key.
std::string_view KindKey(std::string_view prefabPath);

// Every kind a level document can name, in the table's order.
std::span<const EnemyKind> AllEnemyKinds();

// The kind for a prefabPath, or nothing for a key outside the table (such an
// enemy spawns nothing).
std::optional<EnemyKind> FindEnemyKind(std::string_view prefabPath);

}  // namespace bb
