#pragma once
// The replay of the run being played, and a stored replay set up to be watched.

#include <filesystem>
#include <memory>
#include <string>

#include "meta/replay.h"

namespace bb {

class LevelManager;

class ReplayRun {
 public:
  // The run of the current play scene as the results screen saves it: name,
  // difficulty and isCustom always; the level name, the fighter's actions and
  // the spawner's beats and miniboss steps only outside a custom run.
  static Replay OfCurrentRun(const std::string& name);
  // The run's replay written to `path` itself (not into the replays folder),
  // named after the file ("replay_x.xml" and "x.xml" are both named "x").
  static bool WriteCurrentRun(const std::filesystem::path& path, std::string* error = nullptr);
  // The level manager set to watch `replay`: its difficulty, the replay, replayMode.
  static void Watch(LevelManager& level, std::shared_ptr<Replay> replay);
};

}  // namespace bb
