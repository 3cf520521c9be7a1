#pragma once
// One enemy of a beat (its kind, lane, spacing and bonus) and one beat of a
// chunk (the enemies that appear on it; none is a quiet beat).

#include <string>
#include <vector>

#include "level/bonus_type.h"
#include "platform/record.h"

namespace bb {

struct SpawnInfo {
  // The enemy kind; only the part after the last "/" counts (enemy_kind.h).
  std::string prefabPath;
  bool isLeft = true;
  // Clearance in front of and behind the enemy in its lane.
  float frontBox = 0;
  float backBox = 0;
  BonusType bonusType = BonusType::None;
  int bonusAmount = 0;
  // Empty in level files; the spawner gives every spawned enemy a fresh GUID
  // so that replays can find it again.
  std::string replayID;
  BB_RECORD(SpawnInfo, prefabPath, isLeft, frontBox, backBox, bonusType, bonusAmount, replayID)
  BB_RANGES({.name = "frontBox", .min = 0, .max = 1000}, {.name = "backBox", .min = 0, .max = 1000},
            {.name = "bonusAmount", .min = -100, .max = 100})
  bool operator==(const SpawnInfo&) const = default;
};

struct BeatSpawnInfo {
  std::vector<SpawnInfo> enemies;
  BB_RECORD(BeatSpawnInfo, enemies)
  BB_RANGES({.name = "enemies", .maxItems = 16})
  bool operator==(const BeatSpawnInfo&) const = default;
};

}  // namespace bb
