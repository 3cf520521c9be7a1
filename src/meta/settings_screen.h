#pragma once
// The settings ("Settings", opened from the main menu): music and effects
// volumes, the window's resolution and full screen, the language, the gamepad
// switch, the key bindings (each stored under its action's key, "leftKey" and
// so on) and the way to the timing check. Apply stores and applies the
// volumes and the window choice.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/engine.h"
#include "platform/ui/input_field.h"
#include "platform/label.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/language_listener.h"

namespace bb {

enum class BindAction { left = 0, right = 1, up = 2, down = 3, esc = 4, restart = 5 };

class SettingsScreen : public platform::Behaviour, public platform::LanguageListener {
 public:
  static constexpr const char* kSceneName = "Settings";
  static constexpr const char* kPrefKeys[6] = {"leftKey", "rightKey", "upKey", "downKey", "pauseKey", "restartKey"};
  static constexpr const char* kDefaultKeys[6] = {"LeftArrow", "RightArrow", "UpArrow", "DownArrow", "Escape", "Return"};

  platform::Slider* musicSlider = nullptr;
  // The tournament list addresses (empty: no tournaments are fetched).
  platform::InputField* tournamentList = nullptr;
  platform::InputField* finishedList = nullptr;
  platform::Slider* effectsSlider = nullptr;
  platform::Dropdown* resolution = nullptr;
  platform::Toggle* fullScreen = nullptr;
  platform::Dropdown* language = nullptr;
  platform::Toggle* gamepad = nullptr;
  platform::Label* gamepadWarning = nullptr;
  platform::Label* delayLabel = nullptr;
  std::array<platform::Button*, 6> bindButtons{};

  bool waitingForKey = false;
  BindAction bindingAction = BindAction::left;

  static void Register(platform::Engine& engine);
  // Run at the end of every settings start (the shell tells the host to show its banner).
  static inline std::function<void()> onStarted;
  // The menus' mixer: groups "Music" and "Effects" with the parameters "Music" and "Hit1".
  static platform::AudioMixer& Mixer();
  // The stored volumes on the mixer (each only when stored).
  static void ApplyStoredVolumes();
  // "1366 x 768" -> 1366, 768; nothing when either number does not parse.
  static std::optional<std::pair<int, int>> ParseResolution(const std::string& text);
  static std::vector<std::string> ResolutionOptions(bool fullScreen);
  // The stored key of each action (a stored name that is no key is logged and the default used).
  static void LoadKeyBindings();

  void ApplySettings();
  void OnBind(int action);
  void ChangedLanguage(const std::string& language) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void FillResolutions(const std::string& select);
  void ShowBinding(int action);
  void OnGamepadToggle(bool on);
  platform::Routine ClearWaiting();
  bool displayChanged_ = false;  // the resolution or full screen was changed since the last Apply
};

}  // namespace bb
