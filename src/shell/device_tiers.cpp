/*
 * Picks a graphics quality level from what the machine reports and holds it across scene changes.
 * DeviceManager's Awake raises the tier flags; the settings manager's Start reads them through
 * DeviceManager::Instance, so the tiers must be sorted by then, or the choice is made as if no
 * tier held. The level then goes into Prefs, which decides on later starts and at each scene
 * change.
 */
#include "shell/device_tiers.h"

#include <cmath>
#include <initializer_list>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/screen.h"
#include "platform/system_info.h"

namespace bb {
namespace {

bool HasAny(const std::string& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

void DeviceManager::Awake() {
  if (!ClaimInstance()) return;
  platform::DontDestroyOnLoad(&gameObject());
  using platform::SystemInfo;
  Classify(SystemInfo::deviceModel(), SystemInfo::graphicsDeviceName(), SystemInfo::supportsInstancing(),
           SystemInfo::platform() == platform::Platform::Android);
}

// Flags are only raised here, never cleared, so several can hold: an Adreno 650 without instancing
// is both high-end and old. With instancing, an unlisted Adreno gets no tier from its chip, while
// an unlisted Mali counts as old.
void DeviceManager::Classify(const std::string& model, const std::string& chip, bool instancing, bool android) {
  if (HasAny(model, {"iPhone14", "iPhone13", "iPhone12", "iPhone11", "iPhone10", "iPad7", "iPad8"})) HighEndModels = true;
  if (HasAny(model, {"iPhone5", "iPhone4"}) || !instancing) isOldAndCheapDevice = true;
  if (chip.find("Adreno") != std::string::npos) {
    if (HasAny(chip, {"730", "680", "660", "650", "640", "630", "540", "530"})) HighEndModels = true;
    if (HasAny(chip, {"506", "505", "504", "405", "320", "308", "306", "305", "304", "302", "205", "225", "203", "200"}) ||
        !instancing) {
      isOldAndCheapDevice = true;
    }
  }
  if (chip.find("Mali") != std::string::npos) {
    // The high list must come first because the tests are substrings: "Mali-G710" also contains
    // "G71" from the mid list.
    if (HasAny(chip, {"G610", "G710", "G78", "G77"})) {
      HighEndModels = true;
    } else if (HasAny(chip, {"G76", "G75", "G74", "G73", "G72", "G71", "G68", "G57"})) {
      MidEndModels = true;
    } else {
      isOldAndCheapDevice = true;
    }
  }
  if (android && chip.find("PowerVR") != std::string::npos) isOldAndCheapDevice = true;
  if (chip.find("Xclipse") != std::string::npos) HighEndModels = true;
}

int AutoQualitySettingsManager::ChooseLevel(const DeviceManager& tiers, bool instancing) {
  if (platform::Prefs::HasKey(kQualityKey)) return platform::Prefs::GetInt(kQualityKey, 1);
  // The order settles overlapping tiers: high-end and old together give 3.
  if (tiers.HighEndModels) return 3;
  if (tiers.isOldAndCheapDevice) return instancing ? 1 : 0;
  if (tiers.MidEndModels) return 2;
  return 1;
}

void AutoQualitySettingsManager::Awake() {
  if (!ClaimInstance()) return;
  platform::DontDestroyOnLoad(&gameObject());
}

void AutoQualitySettingsManager::OnDestroy() {
  // The listener captures this object, so it must not outlive it. An id of 0 means Start added
  // none, as for a duplicate.
  if (sceneChange_) gameObject().engine().activeSceneChanged.Remove(sceneChange_);
}

void AutoQualitySettingsManager::Start() {
  if (isDuplicate()) return;
  sceneChange_ = gameObject().engine().activeSceneChanged.Add([this](const std::string& name) { OnSceneChange(name); });
  const DeviceManager* tiers = DeviceManager::Instance;
  const DeviceManager none;
  const int level = ChooseLevel(tiers ? *tiers : none, platform::SystemInfo::supportsInstancing());
  platform::QualitySettings::SetQualityLevel(level);
  // Stores the level read back from the settings; the next start finds the key and skips the
  // tiers.
  platform::Prefs::SetInt(kQualityKey, platform::QualitySettings::GetQualityLevel());
  const int w = platform::Screen::width(), h = platform::Screen::height();
  // The long long product cannot overflow int. Exactly 1920 x 1080 is not reduced.
  if (static_cast<long long>(w) * h > 1920LL * 1080LL) SetDesignContentScale(1920, 1080, w, h);
}

void AutoQualitySettingsManager::SetDesignContentScale(int designWidth, int designHeight, int screenWidth,
                                                       int screenHeight) {
  // Worked out only while no size is remembered. For 2560 x 1600, r is 1.6 against a design of
  // 1.78, so the height becomes 1920 / 1.6 = 1200; the width step below then turns 1920 into 1921.
  if (scaleWidth == 0 && scaleHeight == 0 && screenHeight > 0) {
    const double r = static_cast<double>(screenWidth) / screenHeight;
    const double design = static_cast<double>(designWidth) / designHeight;
    if (design < r) designWidth = static_cast<int>(std::floor(r * designHeight));
    if (design > r) designHeight = static_cast<int>(std::floor(designWidth / r));
    if (designWidth < screenWidth) {
      scaleWidth = designWidth;
      scaleHeight = designHeight;
    }
  }
  if (scaleWidth > 0 && scaleHeight > 0) {
    scaleWidth += scaleWidth % 2 == 1 ? -1 : 1;
    platform::Log::Info("Rendering at " + std::to_string(scaleWidth) + " x " + std::to_string(scaleHeight));
    // The game's own back buffer shrinks; the window and the monitor keep their size.
    platform::Screen::SetRenderSize(scaleWidth, scaleHeight);
  }
}

void AutoQualitySettingsManager::AddTo(platform::Engine& engine) {
  if (!DeviceManager::Instance) engine.CreateObject("DeviceManager")->AddComponent<DeviceManager>();
  if (!Instance) engine.CreateObject("AutoQualitySettingsManager")->AddComponent<AutoQualitySettingsManager>();
}

void AutoQualitySettingsManager::OnSceneChange(const std::string& sceneName) {
  const int stored = platform::Prefs::GetInt(kQualityKey, 1);
  if (stored != platform::QualitySettings::GetQualityLevel()) platform::QualitySettings::SetQualityLevel(stored);
  // Level 0 is lifted for this scene without being stored, so the next scene change brings it
  // back.
  if (sceneName.find("BeginScene") != std::string::npos && platform::QualitySettings::GetQualityLevel() == 0) {
    platform::QualitySettings::SetQualityLevel(1);
  }
}

}  // namespace bb
