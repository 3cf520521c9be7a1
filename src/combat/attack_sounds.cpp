/*
 * Chooses a clip for an animation state by its number. Pick counts how often the state has come in
 * a row, then takes a clip from a strike set, a fixed power clip, or a drawn charge or boost clip.
 * Each call moves that count on, so call it once per state set.
 */
#include "combat/attack_sounds.h"

namespace bb {

namespace {

int Number(PlayerAnimState state) { return static_cast<int>(state); }

}  // namespace

std::shared_ptr<platform::AudioClip> AttackSounds::At(const ClipList& list, int index) {
  // The index wraps to the list's size: index 4 in a set of three gives clip 1.
  if (list.empty() || index < 0) return nullptr;
  return list[static_cast<std::size_t>(index) % list.size()];
}

// Uniform in 0..count-1; once the state repeats, never the index drawn before.
int AttackSounds::Draw(int count, platform::Random& random) {
  // The count > 1 test spares a single clip the redraw, as its one index would match lastIndex_
  // for ever.
  int index = random.Range(0, count);
  while (repeats_ > 0 && count > 1 && index == lastIndex_) index = random.Range(0, count);
  return index;
}

std::shared_ptr<platform::AudioClip> AttackSounds::Pick(PlayerAnimState state, platform::Random& random) {
  // any_ keeps the first call from counting as a repeat of the initial Idle.
  repeats_ = any_ && state == lastState_ ? repeats_ + 1 : 0;
  any_ = true;
  lastState_ = state;
  const int n = Number(state);
  if (n >= 0 && n <= 5) {
    const int count = n == 1 ? 4 : 3;
    // The first three in a row draw from 0..2 (0..3 for state 1). After that the index walks on:
    // 3, 4, 0, 1 and so on, or 4, 0, 1 for state 1.
    int index = repeats_ <= 2 ? Draw(count, random) : (n == 1 ? repeats_ + 1 : repeats_);
    index %= 5;
    lastIndex_ = index;
    return At(strikeSets[static_cast<std::size_t>(n == 0 ? 0 : n - 1)], index);
  }
  switch (state) {
    case PlayerAnimState::PowerAttackExtra3:
    case PlayerAnimState::PowerAttackExtra4:
    case PlayerAnimState::PowerAttackExtra2:
    case PlayerAnimState::PowerAttackKick:
      return powerClips[0];
    case PlayerAnimState::PowerAttackExtra1:
    case PlayerAnimState::PowerAttackPunch:
      return powerClips[1];
    case PlayerAnimState::PowerAttackSword1:
      return powerClips[2];
    case PlayerAnimState::PowerAttackSword2:
      return powerClips[3];
    case PlayerAnimState::PowerAttackScythe:
      return powerClips[4];
    default:
      break;
  }
  const bool isCharge = n >= -42 && n <= -40;
  const bool isBoost = n >= -22 && n <= -20;
  if (!isCharge && !isBoost) return nullptr;
  const ClipList& list = isCharge ? chargeClips : boostClips;
  if (list.empty()) return nullptr;
  lastIndex_ = Draw(static_cast<int>(list.size()), random);
  return At(list, lastIndex_);
}

std::shared_ptr<platform::AudioClip> AttackSounds::EquipClip(WeaponType weapon) const {
  const int n = static_cast<int>(weapon);
  if (n < 1 || n > 3) return nullptr;
  return equipClips[static_cast<std::size_t>(n - 1)];
}

}  // namespace bb
