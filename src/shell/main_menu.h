#pragma once
// The main menu ("LevelSelection"): the way to the level list, the player's
// own song, the other screens by name (shown unusable while this build has no
// such screen), the settings and Quit.

#include "platform/engine.h"

namespace bb {

class MainMenu {
 public:
  static void Register(platform::Engine& engine);
};

}  // namespace bb
