#pragma once
// An intensity level of an enemy set: a pool of chunks (each a run of beats)
// with the loudness window that selects it for a player's own song.

#include <vector>

#include "level/spawn_info.h"
#include "platform/random.h"
#include "platform/record.h"

namespace bb {

struct EnemyChunk {
  // One entry per beat tick, in order.
  std::vector<BeatSpawnInfo> spawnList;
  BB_RECORD(EnemyChunk, spawnList)
  BB_RANGES({.name = "spawnList", .maxItems = 4096})
  bool operator==(const EnemyChunk&) const = default;
};

struct IntensityLevel {
  // While a chunk of this level plays, enemies move twice as fast and two
  // actions per beat count.
  bool doubleTempo = false;
  float minMag = 0;
  float maxMag = 0;
  // Identifies the level in a chunk set's sequence.
  int difficulty = 0;
  std::vector<EnemyChunk> enemyChunkList;
  BB_RECORD(IntensityLevel, doubleTempo, minMag, maxMag, difficulty, enemyChunkList)
  BB_RANGES({.name = "minMag", .min = 0, .max = 1e6}, {.name = "maxMag", .min = 0, .max = 1e6},
            {.name = "difficulty", .min = 0, .max = 99}, {.name = "enemyChunkList", .maxItems = 1000})
  bool operator==(const IntensityLevel&) const = default;

  // minMag <= magnitude <= maxMag: a magnitude on the bound two windows share
  // belongs to both.
  bool Contains(float magnitude) const;
  // One of the chunks, uniformly at random; null for a level without chunks.
  // The chunk is the level's own: the spawner writes replay identifiers into it.
  EnemyChunk* RandomChunk(platform::Random& random = platform::Random::Shared());
  const EnemyChunk* RandomChunk(platform::Random& random = platform::Random::Shared()) const;
};

}  // namespace bb
