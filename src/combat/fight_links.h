#pragma once
// How enemies, bonus pickups and the arena reach the fighter, the game
// controller and the spawner's lane operations. The play scene puts one
// FightLinks on an object and fills in its hooks; an empty hook gives the
// default written beside it, so a scene without a fighter still runs.

#include <functional>

#include "combat/weapon_type.h"
#include "level/beat_length.h"
#include "platform/game_object.h"

namespace bb {

class ArenaScenery;
class LaneEnemy;

struct FightHooks {
  // ---- fighter
  std::function<float()> playerX;                            // 0
  std::function<float()> dashDuration;                       // 0 seconds
  std::function<bool()> playerInvulnerable;                  // false
  std::function<WeaponType()> playerWeapon;                  // None
  std::function<bool(bool isLeft, int damage)> damagePlayer;  // TakeDamage
  std::function<void(int amount, bool fromAbility)> healPlayer;
  std::function<void(int amount, bool fromAbility)> addCharge;
  std::function<void(WeaponType weapon, int uses)> equipWeapon;
  // The arena the fighter rebuilds when a run restarts.
  std::function<void(ArenaScenery* arena)> arenaCreated;

  // ---- game controller
  std::function<float()> bpm;           // 100
  std::function<float()> beatDuration;  // 60 / bpm
  std::function<void()> enemyKilled;

  // ---- lane operations of the spawner
  std::function<void(bool isLeft)> pushBackLaneHead;
  std::function<void()> grantForce;  // addCharge(1, not from an ability)
  // Puts the leaping enemy itself at the head of the lane of side `toLeft`
  // (never another enemy: the one that leaps is the one that moves across).
  std::function<void(LaneEnemy& enemy, bool toLeft)> swapLaneHead;

  float PlayerX() const { return playerX ? playerX() : 0.0f; }
  float DashDuration() const { return dashDuration ? dashDuration() : 0.0f; }
  bool PlayerInvulnerable() const { return playerInvulnerable && playerInvulnerable(); }
  WeaponType PlayerWeapon() const { return playerWeapon ? playerWeapon() : WeaponType::None; }
  float Bpm() const { return bpm ? bpm() : kFallbackBpm; }
  float BeatDuration() const { return beatDuration ? beatDuration() : BeatSeconds(0, Bpm()); }
  bool DamagePlayer(bool isLeft, int damage) const { return damagePlayer ? damagePlayer(isLeft, damage) : true; }
  void HealPlayer(int amount, bool fromAbility) const {
    if (healPlayer) healPlayer(amount, fromAbility);
  }
  void EquipWeapon(WeaponType weapon, int uses) const {
    if (equipWeapon) equipWeapon(weapon, uses);
  }
  void GrantForce() const {
    if (grantForce) {
      grantForce();
    } else if (addCharge) {
      addCharge(1, false);
    }
  }
  void EnemyKilled() const {
    if (enemyKilled) enemyKilled();
  }
  void PushBackLaneHead(bool isLeft) const {
    if (pushBackLaneHead) pushBackLaneHead(isLeft);
  }
  void SwapLaneHead(LaneEnemy& enemy, bool toLeft) const {
    if (swapLaneHead) swapLaneHead(enemy, toLeft);
  }
  void ArenaCreated(ArenaScenery* arena) const {
    if (arenaCreated) arenaCreated(arena);
  }
};

class FightLinks : public platform::Behaviour {
 public:
  static inline FightLinks* Instance = nullptr;
  FightHooks hooks;

  FightLinks() { Instance = this; }
  ~FightLinks() override {
    if (Instance == this) Instance = nullptr;
  }

  // The scene's hooks, or empty ones (every default) when there is no FightLinks.
  static const FightHooks& Hooks() {
    static const FightHooks none;
    return Instance ? Instance->hooks : none;
  }
};

}  // namespace bb
