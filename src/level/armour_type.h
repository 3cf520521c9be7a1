#pragma once
// How well an enemy is protected: plain, with a shield, or in armour.

#include "platform/record.h"

namespace bb {

enum class ArmourType { Normal, Shielded, Armored };
BB_ENUM(ArmourType, Normal, Shielded, Armored)

}  // namespace bb
