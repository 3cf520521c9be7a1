#pragma once
// A play scene reduced to what enemies and the strike zone need: fight hooks
// that record what the fighter and the controller are asked, a strike zone
// with base reaches 100, and enemies made the way a template makes them.

#include <string>
#include <utility>
#include <vector>

#include "combat/enemy.h"
#include "combat/fight_links.h"
#include "combat/strike_zone.h"
#include "platform/engine.h"
#include "play/level_manager.h"

namespace bb::test {

struct PlayerHit {
  bool isLeft;
  int damage;
  bool operator==(const PlayerHit&) const = default;
};

struct CombatScene {
  static constexpr double kFrame = 1.0 / 30.0;

  platform::Engine engine;
  float playerX = 0;
  float dashDuration = 0.1f;
  float bpm = 100;  // a beat of 0.6 s; the bounce lasts half of one
  bool invulnerable = false;
  WeaponType weapon = WeaponType::None;
  std::vector<PlayerHit> playerHits;
  std::vector<bool> pushBacks;
  std::vector<std::pair<int, bool>> heals, charges;
  std::vector<std::pair<WeaponType, int>> weapons;
  int kills = 0;
  LevelManager* manager = nullptr;
  StrikeZone* zone = nullptr;
  platform::GameObject* field = nullptr;

  CombatScene() {
    manager = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
    FightHooks& h = engine.CreateObject("FightLinks")->AddComponent<FightLinks>()->hooks;
    h.playerX = [this] { return playerX; };
    h.dashDuration = [this] { return dashDuration; };
    h.playerInvulnerable = [this] { return invulnerable; };
    h.playerWeapon = [this] { return weapon; };
    h.damagePlayer = [this](bool left, int damage) {
      playerHits.push_back({left, damage});
      return true;
    };
    h.healPlayer = [this](int amount, bool fromAbility) { heals.emplace_back(amount, fromAbility); };
    h.addCharge = [this](int amount, bool fromAbility) { charges.emplace_back(amount, fromAbility); };
    h.equipWeapon = [this](WeaponType w, int uses) { weapons.emplace_back(w, uses); };
    h.bpm = [this] { return bpm; };
    h.enemyKilled = [this] { ++kills; };
    h.pushBackLaneHead = [this](bool left) { pushBacks.push_back(left); };

    zone = engine.CreateObject("StrikeZone")->AddComponent<StrikeZone>();
    zone->fieldWidth = 1000;
    zone->zoneMaxWidth = 300;
    zone->baseReachLeft = zone->baseReachRight = 100;
    zone->reachStep = 20;
    field = engine.CreateObject("Field");
    engine.StepWithDelta(0);  // scene start
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.StepWithDelta(kFrame);
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.999)); }

  // An enemy as a template builds it: body, bar, icons and armour pieces as parts.
  template <class T = Enemy>
  T& MakeEnemy(std::string name, int startHealth = 3) {
    platform::GameObject* object = engine.CreateObject(std::move(name), field);
    auto* enemy = object->AddComponent<T>();
    enemy->startHealth = startHealth;
    enemy->speed = 30;
    enemy->body = engine.CreateObject("body", object);
    enemy->leftBodyOffset = -12;
    enemy->rightBodyOffset = 12;
    auto part = [&](const char* partName) {
      return engine.CreateObject(partName, object)->AddComponent<platform::Sprite>();
    };
    enemy->healthBar = part("bar");
    enemy->groundMarker = part("ground");
    enemy->kindIcon = part("kind");
    enemy->bonusIcon = part("bonus");
    enemy->shieldObject = engine.CreateObject("shield", object);
    enemy->armourObject = engine.CreateObject("armour", object);
    enemy->normalIconSprite = "Icons/normal";
    enemy->shieldedIconSprite = "Icons/shielded";
    enemy->armoredIconSprite = "Icons/armored";
    enemy->bonusSprites = {"Icons/reach", "Icons/health", "Icons/force", "Icons/sword", "Icons/disc", "Icons/scythe"};
    return *enemy;
  }

  // Spawned on a side and put at distance d from the fighter.
  template <class T = Enemy>
  T& SpawnAt(float d, std::string name = "Kappa", int startHealth = 3, ArmourType armour = ArmourType::Normal,
             BonusType bonus = BonusType::None, int amount = 0) {
    T& enemy = MakeEnemy<T>(std::move(name), startHealth);
    enemy.Spawn(d < 0, 0, 0, bonus, amount, armour);
    enemy.SetX(playerX + d);
    return enemy;
  }
};

}  // namespace bb::test
