/*
 * Registers a start scene whose Init sets the frame rate, then the language, and only then asks
 * for the next scene. The scene's builder also creates the ad and ExampleVi objects, each only
 * while no instance of it exists, and adds the quality manager.
 */
#include "shell/init.h"

#include "meta/calibration.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "shell/device_tiers.h"
#include "shell/host_bridge.h"
#include "shell/region_lookup.h"
#include "platform/localization.h"

namespace bb {

using platform::SystemLanguage;

std::string Init::LanguageCode(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified:
    case SystemLanguage::ChineseTraditional: return "ZH";
    case SystemLanguage::French: return "FR";
    case SystemLanguage::German: return "DE";
    case SystemLanguage::Italian: return "IT";
    case SystemLanguage::Russian: return "RU";
    case SystemLanguage::Spanish: return "ES";
    default: return "EN";
  }
}

void Init::SetLanguage() {
  const std::string chosen = platform::Prefs::GetString(platform::Localization::kChosenLanguageKey);
  // An empty pick falls back to the system language; a stored one is passed on as it stands,
  // without going through LanguageCode.
  const std::string code = chosen.empty() ? LanguageCode(platform::SystemInfo::systemLanguage()) : chosen;
  platform::Localization::SwitchLanguage(code);
}

void Init::Start() {
  platform::Time::SetTargetFrameRate(30);
  SetLanguage();
  if (nextScene.empty()) {
    CalibrationController::StartCalibrationOrMenu(gameObject().engine());
  } else {
    gameObject().engine().LoadScene(nextScene);
  }
}

void Init::Register(platform::Engine& engine, std::string next) {
  // The builder runs after Register has returned, so it holds its own copy of the scene name.
  engine.RegisterScene(kSceneName, [next](platform::Engine& e) {
    // Start reads nextScene, so it has to be set here first.
    e.CreateObject("Init")->AddComponent<Init>()->nextScene = next;
    if (!AdManager::Instance) e.CreateObject("AdManager")->AddComponent<AdManager>();
    if (!ExampleVi::Instance) e.CreateObject("ExampleVi")->AddComponent<ExampleVi>();
    AutoQualitySettingsManager::AddTo(e);
  });
}

}  // namespace bb
