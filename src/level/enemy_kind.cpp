/*
 * Turns the prefab path of a level entry into a row of a fixed table: KindKey cuts the path down
 * to its last part, and FindEnemyKind compares that key with each row in turn.
 */
#include "level/enemy_kind.h"

#include <array>

namespace bb {
namespace {

// Several keys can share a pool: "Kappa_armor" and "Kappa_strong" both draw from "Kappa" and
// differ only in their armour.
constexpr std::array<EnemyKind, 12> kKinds{{
    {"Kappa", "Kappa", ArmourType::Normal, false},
    {"Kappa_armor", "Kappa", ArmourType::Shielded, false},
    {"Kappa_strong", "Kappa", ArmourType::Armored, false},
    {"Kappa_fast", "Kappa_fast", ArmourType::Normal, true},
    {"Grolm", "Grolm", ArmourType::Normal, false},
    {"Grolm_armor", "Grolm", ArmourType::Shielded, false},
    {"Grolm_strong", "Grolm", ArmourType::Armored, false},
    {"Jumper", "Jumper", ArmourType::Normal, false},
    {"Miniboss", "Miniboss", ArmourType::Normal, false},
    // Only a charged strike cracks the stone Grolm; a charged strike passes through the ghost Kappa.
    {"Grolm_stone", "Grolm_stone", ArmourType::Normal, false},
    {"Kappa_ghost", "Kappa_ghost", ArmourType::Normal, false},
    {"BonusPickup", "BonusPickup", ArmourType::Normal, false},
}};

}  // namespace

std::span<const EnemyKind> AllEnemyKinds() { return kKinds; }

std::string_view KindKey(std::string_view prefabPath) {
  // A path that ends in "/" gives an empty key, which matches no row.
  const size_t slash = prefabPath.rfind('/');
  return slash == std::string_view::npos ? prefabPath : prefabPath.substr(slash + 1);
}

std::optional<EnemyKind> FindEnemyKind(std::string_view prefabPath) {
  const std::string_view key = KindKey(prefabPath);
  for (const EnemyKind& kind : AllEnemyKinds()) {
    if (kind.key == key) return kind;
  }
  return std::nullopt;
}

}  // namespace bb
