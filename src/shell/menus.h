#pragma once
// The game's menus as one loop of scenes: the start scene (going on to
// `openAt`, or the timing check / main menu when empty), the main menu, the
// level list, the settings, the timing check and the tutorial (with the
// fight's figures and arena when `playArt`).

#include <string>

#include "platform/engine.h"

namespace bb {

class Menus {
 public:
  static void Register(platform::Engine& engine, const std::string& openAt = {}, bool playArt = true);
};

}  // namespace bb
