#pragma once
// The designer's numbers of the play scene, read from data/scenes/MainActionScene.json:
// the enemy pools and templates, the spawner's limits and lane speeds, the
// tuning, the strike zone's widths and the fighter's template values.

#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"

namespace bb {

struct EnemyPoolConfig {
  std::string key;       // "Kappa", "Kappa_fast", "Grolm", "Jumper", "Miniboss", "Grolm_stone", "Kappa_ghost", ...
  std::string variant;   // "Enemy", "Charger", "Jumper", "Miniboss", "ChargeOnly", "ChargeProof" or "BonusPickup"
  std::string figure;    // figure under figures/ drawn when the art loads
  int count = 0;
  int startHealth = 1;
  float speed = 100;
  int scoreValue = 10;
  float attackDistance = 25;
  // A jumper's leap after each hit it survives (one entry per hit).
  std::vector<bool> jumpPattern;
  BB_RECORD(EnemyPoolConfig, key, variant, figure, count, startHealth, speed, scoreValue, attackDistance,
            jumpPattern)
  // Pools are made in full when the scene loads: counts stay what a screen can hold.
  BB_RANGES({.name = "count", .min = 0, .max = 256}, {.name = "startHealth", .min = 1, .max = 1000},
            {.name = "speed", .min = 0, .max = 100000}, {.name = "scoreValue", .min = 0, .max = 1000000},
            {.name = "attackDistance", .min = 0, .max = 10000})
};

struct MainActionConfig {
  std::vector<EnemyPoolConfig> pools;
  int maxEnemies = 24;
  float slowLaneSpeed = 0.5f;
  float fastLaneSpeed = 1.5f;
  float knockbackBeats = 0.5f;
  // GameTuning
  float speedFactor = 1;
  float slowTimeBeats = 2;
  float fastTimeBeats = 2;
  float invulnerableBeats = 2;
  // StrikeZone
  float fieldWidth = 1280;
  float zoneMaxWidth = 600;
  float baseReachLeft = 150;
  float baseReachRight = 150;
  float reachStep = 20;
  // PlayerCharacter
  int maxHealth = 5;
  float dashDuration = 0.1f;
  float lungeOffset = -30;
  float guardDuration = 0.3f;
  BB_RECORD(MainActionConfig, pools, maxEnemies, slowLaneSpeed, fastLaneSpeed, knockbackBeats, speedFactor,
            slowTimeBeats, fastTimeBeats, invulnerableBeats, fieldWidth, zoneMaxWidth, baseReachLeft, baseReachRight,
            reachStep, maxHealth, dashDuration, lungeOffset, guardDuration)
  BB_RANGES({.name = "pools", .maxItems = 64}, {.name = "maxEnemies", .min = 1, .max = 256},
            {.name = "slowLaneSpeed", .min = 0.01, .max = 100}, {.name = "fastLaneSpeed", .min = 0.01, .max = 100},
            {.name = "knockbackBeats", .min = 0, .max = 64}, {.name = "speedFactor", .min = 0.01, .max = 100},
            {.name = "slowTimeBeats", .min = 0, .max = 64}, {.name = "fastTimeBeats", .min = 0, .max = 64},
            {.name = "invulnerableBeats", .min = 0, .max = 64}, {.name = "fieldWidth", .min = 1, .max = 100000},
            {.name = "zoneMaxWidth", .min = 0, .max = 100000}, {.name = "baseReachLeft", .min = 0, .max = 10000},
            {.name = "baseReachRight", .min = 0, .max = 10000}, {.name = "reachStep", .min = 0, .max = 10000},
            {.name = "maxHealth", .min = 1, .max = 1000}, {.name = "dashDuration", .min = 0, .max = 10},
            {.name = "lungeOffset", .min = -10000, .max = 10000}, {.name = "guardDuration", .min = 0, .max = 10})

  // The scene's file under the resources folder; a missing or malformed file
  // is logged and gives nothing.
  static std::optional<MainActionConfig> Load();
  static std::optional<MainActionConfig> FromText(const std::string& text, std::string* error = nullptr);
};

}  // namespace bb
