#pragma once
// The fighter's animation states; the numbers go into the animation integer
// "animationNumber".

#include <string_view>

namespace bb {

enum class PlayerAnimState {
  Attack3 = 0,
  Attack = 1,
  Attack2 = 2,
  AttackSword = 3,
  AttackDisc = 4,
  AttackScythe = 5,
  PowerAttackExtra3 = 16,
  PowerAttackExtra4 = 17,
  PowerAttackExtra1 = 18,
  PowerAttackExtra2 = 19,
  PowerAttackPunch = 20,
  PowerAttackKick = 21,
  PowerAttackSword1 = 22,
  PowerAttackSword2 = 23,
  PowerAttackScythe = 24,
  Idle = -1,
  Up = -40,
  Up1 = -41,
  Up2 = -42,
  Down = -20,
  Down1 = -21,
  Down2 = -22,
  Damaged = -30,
  Death = -90,
  Victory = -100,
};

// The animation state each value plays; empty for a number that is none of them.
std::string_view PlayerAnimStateName(PlayerAnimState state);

}  // namespace bb
