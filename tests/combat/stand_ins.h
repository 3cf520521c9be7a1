#pragma once
// Stand-ins for the fighter and the lane strikes in scenes that test the
// enemies, the bonuses and the arena without them: the fighter stands where
// the test puts it and records what it is asked; the lane strikes record the
// lane-head moves asked of them.

#include <utility>
#include <vector>

#include "combat/lane_strikes.h"
#include "combat/player_character.h"

namespace bb::test {

struct PlayerHit {
  bool isLeft;
  int damage;
  bool operator==(const PlayerHit&) const = default;
};

// Each request goes to the list the test gave it (none: it is dropped).
class StandInFighter : public PlayerCharacter {
 public:
  std::vector<PlayerHit>* hits = nullptr;
  std::vector<std::pair<int, bool>>* heals = nullptr;
  std::vector<std::pair<int, bool>>* charges = nullptr;
  std::vector<std::pair<WeaponType, int>>* weapons = nullptr;
  std::vector<ArenaScenery*> arenas;  // every arena handed over

  bool TakeDamage(bool isLeft, int damage) override {
    if (hits) hits->push_back({isLeft, damage});
    return true;
  }
  void Heal(int amount, bool fromAbility) override {
    if (heals) heals->emplace_back(amount, fromAbility);
  }
  void AddCharge(int amount, bool fromAbility) override {
    if (charges) charges->emplace_back(amount, fromAbility);
  }
  void EquipWeapon(WeaponType type, int uses) override {
    if (weapons) weapons->emplace_back(type, uses);
  }
  void SetArena(ArenaScenery* built) override { arenas.push_back(built); }

 protected:
  // It neither reads input nor moves: x stays where the test puts it.
  void Start() override {}
  void Update() override {}
  void FixedUpdate() override {}
};

class StandInLanes : public LaneStrikes {
 public:
  std::vector<bool>* pushBacks = nullptr;  // the side of each push-back asked for
  std::vector<bool>* swaps = nullptr;      // the side each leaping enemy leaves

  void PushBackLaneHead(bool isLeft) override {
    if (pushBacks) pushBacks->push_back(isLeft);
  }
  void MoveAcross(LaneEnemy&, bool toLeft) override {
    if (swaps) swaps->push_back(!toLeft);
  }

 protected:
  void Update() override {}
};

}  // namespace bb::test
