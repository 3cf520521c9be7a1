#pragma once
// What an enemy drops when it dies; stored in level documents by value name.

#include "platform/record.h"

namespace bb {

enum class BonusType { None, ReachZone, Health, Force, WeaponSword, WeaponDisc, WeaponScythe };
BB_ENUM(BonusType, None, ReachZone, Health, Force, WeaponSword, WeaponDisc, WeaponScythe)

}  // namespace bb
