#pragma once
// The start scene's script: fixes the frame rate, picks the interface
// language and moves on to the main menu (the timing check on a first start).

#include <string>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/system_info.h"

namespace bb {

class Init : public platform::Behaviour {
 public:
  static constexpr const char* kSceneName = "BeginScene";

  std::string nextScene;  // empty: the timing check on a first start, else the main menu

  // Chinese of any script -> "ZH", French "FR", German "DE", Italian "IT",
  // Russian "RU", Spanish "ES", anything else "EN".
  static std::string LanguageCode(platform::SystemLanguage language);
  // Switches the localization to the player's pick, else the system language.
  static void SetLanguage();
  // The start scene, holding one Init that opens `nextScene`.
  static void Register(platform::Engine& engine, std::string nextScene);

 protected:
  void Start() override;
};

}  // namespace bb
