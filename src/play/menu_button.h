#pragma once
// The button back to the main menu, from any scene (a paused run included).

#include "platform/game_object.h"

namespace bb {

class MenuButton : public platform::Behaviour {
 public:
  // Time runs again (a paused run stopped it) before the menu loads.
  void LoadMenu();
};

}  // namespace bb
