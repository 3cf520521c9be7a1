#pragma once
// The kind of blow an enemy takes.

namespace bb {

// ComboLU, ComboRD and BlockReflect are kept for their numbers; no blow uses them.
enum class AttackType { Hit = 0, ChargedHit = 1, ComboLU = 2, ComboRD = 3, BlockReflect = 4, Distant = 5 };

}  // namespace bb
