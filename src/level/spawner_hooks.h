#pragma once
// How the spawner reaches the scripts around it: the game controller, the
// fighter, the strike zone, the replay being watched and the advert hook. The
// play scene fills these in; an empty hook gives the default written beside it.

#include <functional>
#include <vector>

#include "level/miniboss_steps.h"
#include "level/recorded_beat_spawn.h"

namespace bb {

struct SpawnerHooks {
  // ---- game controller
  std::function<float()> bpm;           // 100
  std::function<float()> beatDuration;  // 60 / bpm
  std::function<float()> songTime;      // 0
  std::function<bool()> paused;         // false
  std::function<bool()> testMode;       // false
  std::function<bool()> doubleTempo;    // false
  // Seconds the picture shows a beat before it is heard (the stored visual offset).
  std::function<float()> visualOffset;  // 0
  std::function<void()> setDoubleTempo;
  std::function<void()> setNormalTempo;
  // Mean loudness of the coming analysis frames; NaN when there are none.
  std::function<float()> currentAverageMagnitude;  // NaN
  std::function<void()> restartRun;

  // ---- fighter
  std::function<float()> playerX;  // 0
  std::function<void()> resetPlayerForRun;

  // ---- strike zone
  std::function<float()> fieldWidth;  // 0
  std::function<void()> resetZone;

  // ---- the replay being watched (read at scene start when replayMode is set)
  std::function<std::vector<RecordedBeatSpawn>()> replayBeatSpawns;
  std::function<std::vector<MinibossSteps>()> replayMinibossSteps;

  // ---- store glue
  std::function<void()> showAdvert;
};

}  // namespace bb
