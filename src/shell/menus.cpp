/*
 * Registers each menu scene and the tutorial with one engine, and supplies the callbacks that
 * reach the advert manager and the host bridge.
 */
#include "shell/menus.h"

#include "meta/calibration.h"
#include "meta/custom_track_screen.h"
#include "meta/level_list_screen.h"
#include "meta/settings_screen.h"
#include "meta/tournament_screen.h"
#include "platform/log.h"
#include "play/main_action_config.h"
#include "shell/tutorial_scene.h"
#include "shell/host_bridge.h"
#include "shell/init.h"
#include "shell/main_menu.h"

namespace bb {

void Menus::Register(platform::Engine& engine, const std::string& openAt, bool playArt) {
  Init::Register(engine, openAt);
  MainMenu::Register(engine);
  LevelListScreen::Register(engine);
  CustomTrackScreen::Register(engine);
  SettingsScreen::Register(engine);
  CalibrationController::Register(engine);
  // Without a loaded config the tutorial scene is left out, while the other menus still register.
  if (const auto config = MainActionConfig::Load()) {
    TutorialScene::Register(engine, *config, playArt, [] {
      // Looked up when the callback runs, not at registration, so the manager may be created later
      // or be absent.
      if (AdManager::Instance) AdManager::Instance->PlayAD();
    });
  }
  TournamentScreen::Register(engine);
  SettingsScreen::onStarted = [] {
    platform::Log::Info("展示Banner");
    HostBridge::Send(SendToAndroid::MenuScene);
  };
}

}  // namespace bb
