#pragma once
// The weapon the fighter holds; the numbers go into animations and replays.

namespace bb {

enum class WeaponType { None = 0, WeaponSword = 1, WeaponDisc = 2, WeaponScythe = 3 };

}  // namespace bb
