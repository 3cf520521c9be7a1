#pragma once
// The run's title at the top of the screen: the level's name (or the song's
// file name) and the difficulty, in the player's language.

#include <string>

#include "platform/engine.h"
#include "level/difficulty.h"

namespace bb {

class RunTitle {
 public:
  // "Lantern Steps · Hard"; level 0 names the song file instead.
  static std::string Text(int level, const std::string& songPath, Difficulty difficulty);
  // A label kept with the current scene's objects, at the top centre.
  static void Add(platform::Engine& engine, int level, const std::string& songPath, Difficulty difficulty);
};

}  // namespace bb
