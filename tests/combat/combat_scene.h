#pragma once
// A play scene reduced to what enemies and the strike zone need: a stand-in
// fighter and lane strikes that record what they are asked, a run clock whose
// kills are counted, a strike zone with base reaches 100, and enemies made
// the way a template makes them.

#include <string>
#include <utility>
#include <vector>

#include "combat/enemy.h"
#include "stand_ins.h"
#include "combat/strike_zone.h"
#include "level/run_clock.h"
#include "platform/engine.h"
#include "play/level_manager.h"

namespace bb::test {

struct CombatScene {
  static constexpr double kFrame = 1.0 / 30.0;

  platform::Engine engine;
  StandInFighter* fighter = engine.CreateObject("Fighter")->AddComponent<StandInFighter>();
  StandInLanes* lanes = engine.CreateObject("LaneStrikes")->AddComponent<StandInLanes>();
  RunClock* clock = engine.CreateObject("RunClock")->AddComponent<RunClock>();
  float& playerX = fighter->x;
  float& dashDuration = fighter->dashDuration;
  float& bpm = clock->bpm;  // 100: a beat of 0.6 s; the bounce lasts half of one
  bool& invulnerable = fighter->invulnerable;
  WeaponType& weapon = fighter->weapon;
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
    playerX = 0;
    dashDuration = 0.1f;
    bpm = 100;
    clock->enemyKilled.Add([this] { ++kills; });
    fighter->hits = &playerHits;
    fighter->heals = &heals;
    fighter->charges = &charges;
    fighter->weapons = &weapons;
    lanes->pushBacks = &pushBacks;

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
