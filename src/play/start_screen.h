#pragma once
// The screen the game opens on until the full menus arrive: the built-in
// levels, a difficulty choice and a path field for the player's own song.
// Picking something records the choice and ends the screen's loop.

#include <optional>
#include <string>

#include "platform/engine.h"
#include "play/difficulty.h"

namespace bb {

struct StartChoice {
  int level = 0;         // 1.. for a built-in level; 0 for the player's song
  std::string songPath;  // set for the player's song
  Difficulty difficulty = Difficulty::Normal;
};

class StartScreen {
 public:
  static constexpr const char* kName = "StartScreen";
  static void Register(platform::Engine& engine);
  // What was picked before the loop ended (nothing when the window was closed).
  static const std::optional<StartChoice>& Choice();
  // A line the next start screen shows under the song field (why the last pick could not be
  // played), with that song's path back in the field.
  static void SetProblem(std::string text, std::string songPath);
};

}  // namespace bb
