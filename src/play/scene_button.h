#pragma once
// A menu button that opens a scene by name, optionally marking that the menu
// was left through its "custom" entry.

#include <string>

#include "platform/game_object.h"

namespace bb {

class SceneButton : public platform::Behaviour {
 public:
  std::string sceneName;
  bool custom = false;  // clicks go to OnClickCustom

  void OnClick(const std::string& scene);
  void OnClickCustom(const std::string& scene);

 private:
  void Open(const std::string& scene, bool customEntry);
};

}  // namespace bb
