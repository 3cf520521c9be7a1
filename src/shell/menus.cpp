#include "shell/menus.h"

#include "meta/calibration.h"
#include "meta/level_list_screen.h"
#include "meta/settings_screen.h"
#include "shell/init.h"
#include "shell/main_menu.h"

namespace bb {

void Menus::Register(platform::Engine& engine, const std::string& openAt) {
  Init::Register(engine, openAt);
  MainMenu::Register(engine);
  LevelListScreen::Register(engine);
  SettingsScreen::Register(engine);
  CalibrationController::Register(engine);
}

}  // namespace bb
