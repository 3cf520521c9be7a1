#include "play/scene_button.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"

namespace bb {

void SceneButton::Awake() {
  click_.Bind(gameObject(), [this] { custom ? OnClickCustom(sceneName) : OnClick(sceneName); });
}

void SceneButton::OnClick(const std::string& scene) { Open(scene, false); }

void SceneButton::OnClickCustom(const std::string& scene) { Open(scene, true); }

void SceneButton::Open(const std::string& scene, bool customEntry) {
  MenuAudio::Click();
  if (LevelManager::Instance) LevelManager::Instance->customMenuEntered = customEntry;
  // Outside a frame the load happens at once and takes this button (and `scene`, its name) with it.
  const std::string name = scene;
  platform::Engine& engine = gameObject().engine();
  platform::Log::Info("Loading scene: " + name);
  engine.LoadScene(name);
}

}  // namespace bb
