/*
 * Two plain lookups turn enum values into text: the fighter's states into animation names, and
 * action directions into their own names. Both return string literals, so the results stay valid
 * for the whole run and nobody frees them.
 */
#include "combat/player_anim_state.h"

#include "combat/action_direction.h"

namespace bb {

std::string_view PlayerAnimStateName(PlayerAnimState state) {
  // The names follow no rule that could be computed from the enumerators: Up1 ends in 1 but Down1
  // ends in 2, and PowerAttackExtra1 is number 6. A new state needs its own case.
  switch (state) {
    case PlayerAnimState::Attack3: return "combo_6_1";
    case PlayerAnimState::Attack: return "slash_1";
    case PlayerAnimState::Attack2: return "slash_2_1";
    case PlayerAnimState::AttackSword: return "sword_combo1";
    case PlayerAnimState::AttackDisc: return "disc_combo1";
    case PlayerAnimState::AttackScythe: return "scythe_combo1";
    case PlayerAnimState::PowerAttackExtra3: return "power_attack_8";
    case PlayerAnimState::PowerAttackExtra4: return "power_attack_9";
    case PlayerAnimState::PowerAttackExtra1: return "power_attack_6";
    case PlayerAnimState::PowerAttackExtra2: return "power_attack_7";
    case PlayerAnimState::PowerAttackPunch: return "power_attack_punch";
    case PlayerAnimState::PowerAttackKick: return "power_attack_kick";
    case PlayerAnimState::PowerAttackSword1: return "power_attack_sword1";
    case PlayerAnimState::PowerAttackSword2: return "power_attack_sword2";
    case PlayerAnimState::PowerAttackScythe: return "power_attack_scythe";
    case PlayerAnimState::Idle: return "idle";
    case PlayerAnimState::Up: return "force_attack";
    case PlayerAnimState::Up1: return "force_attack1";
    case PlayerAnimState::Up2: return "force_attack2";
    case PlayerAnimState::Down: return "boost_range";
    case PlayerAnimState::Down1: return "boost_range2";
    case PlayerAnimState::Down2: return "boost_range3";
    case PlayerAnimState::Damaged: return "damage";
    case PlayerAnimState::Death: return "death";
    case PlayerAnimState::Victory: return "victory";
  }
  // Reached when an integer cast to the enum matches no case, for example 6.
  return {};
}

const char* ActionDirectionName(ActionDirection direction) {
  switch (direction) {
    case ActionDirection::Up: return "Up";
    case ActionDirection::Down: return "Down";
    case ActionDirection::Left: return "Left";
    case ActionDirection::Right: return "Right";
  }
  // An empty string rather than null, so the result can be printed or joined without a check.
  return "";
}

}  // namespace bb
