/*
 * Sets the engine's time scale to 1, then loads the level selection scene.
 */
#include "play/menu_button.h"

#include "platform/engine.h"
#include "level/scene_names.h"

namespace bb {

void MenuButton::LoadMenu() {
  platform::Engine& engine = gameObject().engine();
  engine.timeScale = 1.0f;
  engine.LoadScene(scenes::kLevelSelection);
}

}  // namespace bb
