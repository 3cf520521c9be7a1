#pragma once
// A menu button that opens a scene by name, optionally marking that the menu
// was left through its "custom" entry. Clicks of the Button on its object go
// to OnClick (or OnClickCustom) with `sceneName`.

#include <string>

#include "platform/game_object.h"
#include "play/click_binding.h"

namespace bb {

class SceneButton : public platform::Behaviour {
 public:
  std::string sceneName;
  bool custom = false;  // clicks go to OnClickCustom

  void OnClick(const std::string& scene);
  void OnClickCustom(const std::string& scene);

 protected:
  void Awake() override;
  void OnDestroy() override { click_.Unbind(); }

 private:
  void Open(const std::string& scene, bool customEntry);
  ClickBinding click_;
};

}  // namespace bb
