#pragma once
// How the game controller reaches the scripts of the play scene it does not
// own: the spawner, the fighter, the strike zone, the ability manager and the
// store glue. The scene fills these in; an empty hook does nothing (or answers
// the default written beside it).

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "level/intensity_level.h"

namespace bb {

struct ControllerHooks {
  // ---- spawner
  std::function<void(bool paused, bool onlySpawn)> setSpawnPaused;
  std::function<void()> spawnerOnBeat;
  std::function<void()> nextChunkFromSequence;
  std::function<void()> chooseChunkByMagnitude;
  std::function<void()> clearAll;
  // The intensity levels of the spawner's enemy set (none: no windows are set).
  std::function<std::vector<IntensityLevel>*()> intensityLevels;

  // ---- fighter
  std::function<int()> playerScore;  // 0
  std::function<int()> damageTaken;  // 0
  std::function<void()> playVictory;
  std::function<void()> playIdle;
  // lockUp and lockDown together: only left and right strikes while locked.
  std::function<void(bool locked)> lockUpDown;
  std::function<void()> reportKillStats;
  std::function<void(float speed)> setAnimationSpeed;

  // ---- strike zone
  std::function<void()> countDownBonus;

  // ---- ability manager
  std::function<void()> loadActiveAbilities;
  std::function<void()> clearRunState;
  std::function<void()> tickTimedAbilities;
  // "ComboHitted" and "MonstersKilled" with their counts.
  std::function<void(std::string_view event, int count)> onGameEvent;

  // ---- presentation and store glue
  std::function<void()> showAdvert;
};

}  // namespace bb
