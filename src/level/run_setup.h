#pragma once
// The facts of the chosen run that the fight reads: difficulty, arena, level
// documents, the mode flags and the player's key bindings. The level manager
// of the menus carries them (it is one of these) from the menus into the play
// scene; a scene without one plays Normal with the default keys.

#include <optional>
#include <string>

#include "level/difficulty.h"
#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "platform/single_instance.h"

namespace bb {

class RunSetup : public platform::SingleInstance<RunSetup> {
 public:
  Difficulty difficulty = Difficulty::Relax;
  std::string arenaName;
  std::optional<LevelEnemySet> enemySet;
  std::optional<LevelChunkSet> chunkSet;  // none for a player's own song
  bool customMode = false;
  bool tournamentMode = false;
  bool replayMode = false;
  // Key bindings by key name (as input.h names keys).
  std::string leftKey = "LeftArrow";
  std::string rightKey = "RightArrow";
  std::string upKey = "UpArrow";
  std::string downKey = "DownArrow";
  std::string pauseKey = "Escape";
  std::string restartKey = "Return";
  // Gamepad buttons by name (as input.h names them), one per action as for the keys.
  std::string leftButton = "DPadLeft";
  std::string rightButton = "DPadRight";
  std::string upButton = "DPadUp";
  std::string downButton = "DPadDown";
  std::string pauseButton = "Start";
  std::string restartButton = "Back";

  // Where a run goes back to: the tournament screen, the custom-track screen
  // or the level list, by mode.
  const char* MenuSceneAfterRun() const;

 protected:
  void Awake() override { ClaimInstance(); }
};

}  // namespace bb
