#pragma once
// One beat the spawner launched during a run, with the song time it came at;
// a replay spawns the same enemies, with the same replay identifiers, again.

#include "level/spawn_info.h"
#include "platform/record.h"

namespace bb {

struct RecordedBeatSpawn {
  BeatSpawnInfo beat;
  float time = 0;  // song seconds
  BB_RECORD(RecordedBeatSpawn, beat, time)
  bool operator==(const RecordedBeatSpawn&) const = default;
};

}  // namespace bb
