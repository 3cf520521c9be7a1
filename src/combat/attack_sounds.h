#pragma once
// Which attack clip goes with a fighter animation state: a clip set per
// ordinary strike, one clip per group of power strikes, lists for charges
// and boosts, and one equip clip per weapon. A repeated state walks through
// its set instead of drawing again, so a long combo does not sound the same.

#include <array>
#include <memory>
#include <vector>

#include "combat/player_anim_state.h"
#include "combat/weapon_type.h"
#include "platform/audio_clip.h"
#include "platform/random.h"

namespace bb {

using ClipList = std::vector<std::shared_ptr<platform::AudioClip>>;

class AttackSounds {
 public:
  // Sets for the strike states 0 and 1 (shared), 2, 3, 4 and 5; five clips each.
  std::array<ClipList, 5> strikeSets;
  // Power strikes: 16, 17, 19, 21 share the first, 18 and 20 the second, then 22, 23, 24.
  std::array<std::shared_ptr<platform::AudioClip>, 5> powerClips;
  ClipList chargeClips, boostClips;
  // Sword, disc, scythe.
  std::array<std::shared_ptr<platform::AudioClip>, 3> equipClips;

  // The clip for a state just set; null when the state has none (or the set is empty).
  std::shared_ptr<platform::AudioClip> Pick(PlayerAnimState state, platform::Random& random);
  std::shared_ptr<platform::AudioClip> EquipClip(WeaponType weapon) const;

  // The index drawn last (before any set's size is applied) and the repeat count.
  int lastIndex() const { return lastIndex_; }
  int repeats() const { return repeats_; }

 private:
  int Draw(int count, platform::Random& random);
  static std::shared_ptr<platform::AudioClip> At(const ClipList& list, int index);

  bool any_ = false;
  PlayerAnimState lastState_ = PlayerAnimState::Idle;
  int repeats_ = 0;
  int lastIndex_ = -1;
};

}  // namespace bb
