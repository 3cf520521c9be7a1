#pragma once
// The machine's tier and the quality level it gets, chosen once per start from
// the device model and the graphics chip's name. DeviceManager sorts the
// device into tiers (several may hold); AutoQualitySettingsManager turns them
// into a quality level 0..3, stored as "QualityLevel" (a stored level wins),
// and remembers a reduced rendering size for screens above 1920 x 1080.

#include <string>

#include "platform/engine.h"
#include "platform/single_instance.h"

namespace bb {

class DeviceManager : public platform::SingleInstance<DeviceManager> {
 public:
  bool isOldAndCheapDevice = false;
  bool HighEndModels = false;
  bool MidEndModels = false;

  // The tiers of a model and chip name (substring tests, in the game's order).
  void Classify(const std::string& model, const std::string& chip, bool instancing, bool android);

 protected:
  void Awake() override;
};

class AutoQualitySettingsManager : public platform::SingleInstance<AutoQualitySettingsManager> {
 public:
  static constexpr const char* kQualityKey = "QualityLevel";
  int scaleWidth = 0;
  int scaleHeight = 0;

  // The stored level, else the tiers' choice: high 3; old and cheap 1 (0
  // without instancing); mid 2; else 1.
  static int ChooseLevel(const DeviceManager& tiers, bool instancing);
  // Remembers a design size widened or heightened to the screen's shape when
  // it is narrower than the screen; once remembered, moves its width by one
  // pixel (odd down, even up). The size is for the game's back buffer: the
  // monitor's mode is never changed.
  void SetDesignContentScale(int designWidth, int designHeight, int screenWidth, int screenHeight);
  // On every scene change: the stored level back in force; never 0 in the start scene.
  void OnSceneChange(const std::string& sceneName);
  // The tiers and this manager in `engine`, each unless one is there already:
  // the start scene has them, and so does a run started from the command line,
  // so both get the quality level and the reduced back buffer.
  static void AddTo(platform::Engine& engine);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  platform::ListenerId sceneChange_ = 0;
};

}  // namespace bb
