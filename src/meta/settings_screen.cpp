/*
 * Builds the settings scene and carries the player's choices between its controls, the stored
 * preferences and the running program. Build creates the controls; Start then loads the stored
 * values into them and attaches the handlers that need the screen's state. Volumes, tournament
 * addresses and the window wait for ApplySettings, while key bindings, language and the gamepad
 * choice are stored as soon as they change. Bindings live in the LevelManager instance, and an
 * action number from 0 to 5 links its fields, the preference keys and the buttons.
 */
#include "meta/settings_screen.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "meta/calibration.h"
#include "meta/menu_widgets.h"
#include "meta/tournament_downloads.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/routine.h"
#include "platform/screen.h"
#include "platform/ui/ui_input.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"
#include "play/scene_button.h"
#include "level/scene_names.h"
#include "meta/front_end.h"
#include "platform/localization.h"
#include "platform/localized_text.h"

namespace bb {
namespace {

using platform::Button;
using platform::Engine;
using platform::Label;
using platform::Prefs;
using menu::Put;

// Indexed by action number, in the same order as the cases of BoundKey.
constexpr const char* kBindTextKeys[6] = {"key_left", "key_right", "key_up", "key_down", "key_pause", "key_restart"};
// The languages by their own names, in the localization's order.
constexpr const char* kLanguageNames[7] = {"English", "中文", "Français", "Deutsch", "Italiano", "Русский", "Español"};

// Returns the manager's own string, so callers read and change the live binding through it.
// Callers dereference the result unchecked and must pass 0 to 5.
std::string* BoundKey(LevelManager& manager, int action) {
  switch (action) {
    case 0: return &manager.leftKey;
    case 1: return &manager.rightKey;
    case 2: return &manager.upKey;
    case 3: return &manager.downKey;
    case 4: return &manager.pauseKey;
    case 5: return &manager.restartKey;
    default: return nullptr;
  }
}

// Accepts a number only if it is the whole text apart from surrounding spaces: " 1080" gives 1080,
// while "10a", an empty text or a value too large for int gives nothing.
std::optional<int> ParseInt(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Only the first gamepad is looked at, and an empty name counts as not connected.
bool GamepadConnected(const platform::Input& input) {
  return !input.gamepads().empty() && !input.gamepads().front().name.empty();
}

}  // namespace

platform::AudioMixer& SettingsScreen::Mixer() {
  // Lives as long as the program: the menus' players keep pointers to its groups.
  static platform::AudioMixer mixer("Menus");
  // The initializer of a static runs once, on the first call, so the parameters and groups are not
  // added again by later calls.
  static const bool ready = [] {
    mixer.ExposeParameter("Music");
    mixer.ExposeParameter("Hit1");
    mixer.AddGroup("Music", "Music");
    mixer.AddGroup("Effects", "Hit1");
    return true;
  }();
  (void)ready;
  return mixer;
}

// Preferences hold the slider values; the conversion to decibels is done each time they are
// applied. A volume that was not stored leaves the mixer as it is.
void SettingsScreen::ApplyStoredVolumes() {
  platform::AudioMixer& mixer = Mixer();
  if (Prefs::HasKey("SoundVolume")) mixer.SetFloat("Hit1", GameController::SoundVolumeDb(Prefs::GetFloat("SoundVolume")));
  if (Prefs::HasKey("MusicVolume")) mixer.SetFloat("Music", GameController::MusicVolumeDb(Prefs::GetFloat("MusicVolume")));
}

// "1920 x 1080" is split at the x into "1920 " and " 1080", and ParseInt trims both. A missing x,
// a part that is no number, or a zero or negative size gives nothing.
std::optional<std::pair<int, int>> SettingsScreen::ParseResolution(const std::string& text) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = ParseInt(std::string_view(text).substr(0, x));
  const auto h = ParseInt(std::string_view(text).substr(x + 1));
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  return std::make_pair(*w, *h);
}

std::vector<std::string> SettingsScreen::ResolutionOptions(bool full) {
  std::vector<std::string> options = {"1920 x 1080", "1600 x 900", "1366 x 768", "1360 x 768", "1280 x 720"};
  // A window is not offered the first and largest size.
  if (!full) options.erase(options.begin());
  return options;
}

void SettingsScreen::LoadKeyBindings() {
  LevelManager* manager = LevelManager::Instance;
  if (!manager) return;
  for (int i = 0; i < 6; ++i) {
    std::string key = Prefs::GetString(kPrefKeys[i], kDefaultKeys[i]);
    // A stored text that is not a key name could not be matched to a press, so the default is
    // used. The preference itself is not rewritten.
    if (!platform::Input::IsKeyName(key)) {
      platform::Log::Warning("The stored key '" + key + "' for " + kPrefKeys[i] + " is not a key; using " +
                             kDefaultKeys[i]);
      key = kDefaultKeys[i];
    }
    *BoundKey(*manager, i) = key;
  }
}

void SettingsScreen::Start() {
  // The stored window choice; one that does not parse is logged and left out.
  const std::string stored = Prefs::GetString("resolution");
  if (Prefs::HasKey("resolution") && !ParseResolution(stored)) {
    platform::Log::Warning("The stored resolution '" + stored + "' does not parse; the window stays as it is");
  }
  // Set before FillResolutions, which reads the toggle to choose its list, and silently, so that
  // loading does not count as a change by the player.
  if (fullScreen) fullScreen->SetOnSilently(Prefs::GetString("fullscreen") == "true");
  FillResolutions(stored);
  if (fullScreen) {
    fullScreen->onValueChanged.Add([this](bool) {
      // The current caption is passed on so the choice survives the switch if it is still offered.
      // Leaving full screen with "1920 x 1080" falls back to the first windowed size, "1600 x
      // 900".
      FillResolutions(resolution ? resolution->captionText() : "");
      displayChanged_ = true;
    });
  }
  if (resolution) resolution->onValueChanged.Add([this](int) { displayChanged_ = true; });
  if (MenuAudio::Instance) MenuAudio::Instance->ResumeMusic();
  ApplyStoredVolumes();
  if (musicSlider && Prefs::HasKey("MusicVolume")) musicSlider->SetValue(Prefs::GetFloat("MusicVolume"));
  if (effectsSlider && Prefs::HasKey("SoundVolume")) effectsSlider->SetValue(Prefs::GetFloat("SoundVolume"));
  // The gamepad choice does not outlast entering this screen: the preference goes back to "false",
  // in line with the toggle set to off below.
  if (Prefs::GetString("Gamepad") == "true") Prefs::SetString("Gamepad", "false");
  if (gamepad) {
    gamepad->SetOnSilently(false);
    gamepad->onValueChanged.Add([this](bool on) { OnGamepadToggle(on); });
  }
  if (gamepadWarning) gamepadWarning->gameObject().SetActive(false);
  // Must come before ShowBinding, which shows the manager's keys and not the stored ones.
  LoadKeyBindings();
  for (int i = 0; i < 6; ++i) ShowBinding(i);
  // Called directly to fill the delay label, which nothing has written yet.
  ChangedLanguage(platform::Localization::CurrentLanguage());
  if (onStarted) onStarted();
}

// Rebuilds the list for the current full-screen state and selects `select` in it. An empty or
// unreadable text is replaced by the window's own size.
void SettingsScreen::FillResolutions(const std::string& select) {
  if (!resolution) return;
  const auto options = ResolutionOptions(fullScreen && fullScreen->isOn());
  resolution->ClearOptions();
  resolution->AddOptions(options);
  // Without a stored choice the window's own size is shown when it is one of the options.
  const std::string shown = select.empty() || !ParseResolution(select)
                                ? std::to_string(platform::Screen::width()) + " x " + std::to_string(platform::Screen::height())
                                : select;
  const auto at = std::find(options.begin(), options.end(), shown);
  // A size not in the list shows the first option. Setting it silently keeps displayChanged_ for
  // the player's own changes.
  resolution->SetValueSilently(at == options.end() ? 0 : static_cast<int>(at - options.begin()));
}

void SettingsScreen::ApplySettings() {
  MenuAudio::Click();
  platform::AudioMixer& mixer = Mixer();
  if (effectsSlider) {
    Prefs::SetFloat("SoundVolume", effectsSlider->value());
    mixer.SetFloat("Hit1", GameController::SoundVolumeDb(effectsSlider->value()));
  }
  if (musicSlider) {
    Prefs::SetFloat("MusicVolume", musicSlider->value());
    mixer.SetFloat("Music", GameController::MusicVolumeDb(musicSlider->value()));
  }
  if (tournamentList && finishedList) {
    const std::string current = tournamentList->text(), finished = finishedList->text();
    // Compared first, so that pressing Apply with the same addresses does not cause the lists to
    // be fetched again.
    if (current != Prefs::GetString(TournamentDownloads::kCurrentListKey) ||
        finished != Prefs::GetString(TournamentDownloads::kFinishedListKey)) {
      Prefs::SetString(TournamentDownloads::kCurrentListKey, current);
      Prefs::SetString(TournamentDownloads::kFinishedListKey, finished);
      // Fetched again from the new addresses at the next menu start.
      if (LevelManager::Instance) LevelManager::Instance->tournamentsLoaded = false;
    }
  }
  // The window changes only when the player changed the choice.
  if (resolution && fullScreen && displayChanged_) {
    const std::string text = resolution->captionText();
    // If the caption does not parse, nothing is stored and displayChanged_ stays set.
    if (const auto size = ParseResolution(text)) {
      const bool full = fullScreen->isOn();
      Prefs::SetString("fullscreen", full ? "true" : "false");
      Prefs::SetString("resolution", text);
      platform::Screen::SetResolution(size->first, size->second, full);
      // Cleared so that the next Apply, made for a volume say, leaves the window alone.
      displayChanged_ = false;
    }
  }
}

// Starts waiting for a key for one action; Update does the binding. Requests during a wait are
// ignored, so bindingAction cannot change under it. The range check protects the six-entry arrays.
void SettingsScreen::OnBind(int action) {
  if (waitingForKey || action < 0 || action > 5) return;
  MenuAudio::Click();
  bindingAction = static_cast<BindAction>(action);
  waitingForKey = true;
  if (bindButtons[static_cast<size_t>(action)]) {
    bindButtons[static_cast<size_t>(action)]->text = platform::Localization::Get(kBindTextKeys[action]) + ":  --press--";
  }
}

void SettingsScreen::Update() {
  if (!waitingForKey) return;
  LevelManager* manager = LevelManager::Instance;
  const platform::Input& input = gameObject().engine().input();
  bool bound = false;
  for (const std::string& key : platform::Input::KeyNames()) {
    // "None" stands for an action without a key and so cannot be bound by a press.
    if (key == "None" || !input.GetKeyDown(key) || !manager) continue;
    const int action = static_cast<int>(bindingAction);
    *BoundKey(*manager, action) = key;
    Prefs::SetString(kPrefKeys[action], key);
    // A key serves one action only. If Left is given the key that Right has, Right becomes "None"
    // in the manager and in the preferences, and its button shows NONE.
    for (int other = 0; other < 6; ++other) {
      if (other == action || *BoundKey(*manager, other) != key) continue;
      *BoundKey(*manager, other) = "None";
      Prefs::SetString(kPrefKeys[other], "None");
      ShowBinding(other);
    }
    ShowBinding(action);
    bound = true;
  }
  // The wait ends a little later, not at once: OnBind refuses while waitingForKey is set, so if
  // the key just bound also clicks a button, it cannot start a new wait.
  if (bound) StartRoutine(ClearWaiting());
}

platform::Routine SettingsScreen::ClearWaiting() {
  co_await platform::WaitSeconds(0.1f);
  waitingForKey = false;
}

// Shows the live binding. Without a manager there is none to show, and the button keeps its text.
void SettingsScreen::ShowBinding(int action) {
  Button* button = bindButtons[static_cast<size_t>(action)];
  if (!button || !LevelManager::Instance) return;
  const std::string& key = *BoundKey(*LevelManager::Instance, action);
  button->text = platform::Localization::Get(kBindTextKeys[action]) + ":  " + (key == "None" ? std::string("NONE") : key);
}

void SettingsScreen::OnGamepadToggle(bool on) {
  MenuAudio::Click();
  if (!on) {
    Prefs::SetString("Gamepad", "false");
    return;
  }
  if (!GamepadConnected(gameObject().engine().input())) {
    if (gamepadWarning) gamepadWarning->gameObject().SetActive(true);
    // Set silently, since an ordinary change would call this handler again. The preference is not
    // touched on this path.
    gamepad->SetOnSilently(false);
    return;
  }
  if (gamepadWarning) gamepadWarning->gameObject().SetActive(false);
  Prefs::SetString("Gamepad", "true");
}

// Rewrites the texts that are put together here from a translated word and a value. It reads the
// current language from Localization, so it must run after the switch. A delay of 42.6 is shown as
// 43; without a stored delay the label is empty.
void SettingsScreen::ChangedLanguage(const std::string&) {
  for (int i = 0; i < 6; ++i) ShowBinding(i);
  if (delayLabel) {
    delayLabel->text = Prefs::HasKey("InputDelay")
                           ? platform::Localization::Get("settings_input_delay") + ": " +
                                 std::to_string(static_cast<int>(std::lround(Prefs::GetFloat("InputDelay")))) + " " +
                                 platform::Localization::Get("calib_ms")
                           : "";
  }
}

// ---- the scene

namespace {

// The label starts with an empty text because the binding to `key` supplies it.
Label* Caption(Engine& engine, const std::string& name, platform::Rect r, const char* key, int size = 34) {
  auto* label = Put<Label>(engine, name, nullptr, r, "", size);
  label->style.vAlign = platform::VAlign::Middle;
  platform::LocalizedText::Bind(label->gameObject(), key);
  return label;
}

void Build(Engine& engine) {
  FrontEnd::EnsurePersistent(engine);
  auto* camera = engine.CreateObject("Main Camera")->AddComponent<platform::Camera>();
  camera->backgroundColor = {0.1f, 0.08f, 0.19f, 1};
  auto* screen = engine.CreateObject("Settings")->AddComponent<SettingsScreen>();
  Caption(engine, "title", {120, 50, 900, 90}, "settings_title", 64);

  constexpr float kLeft = 120, kField = 480;
  Caption(engine, "music_caption", {kLeft, 190, 340, 60}, "settings_music");
  screen->musicSlider = Put<platform::Slider>(engine, "music", nullptr, {kField, 200, 500, 40});
  // What the slider shows when no volume is stored; Start overwrites it otherwise.
  screen->musicSlider->SetValue(1);
  menu::MenuColors(*screen->musicSlider);
  Caption(engine, "effects_caption", {kLeft, 270, 340, 60}, "settings_effects");
  screen->effectsSlider = Put<platform::Slider>(engine, "effects", nullptr, {kField, 280, 500, 40});
  screen->effectsSlider->SetValue(1);
  menu::MenuColors(*screen->effectsSlider);

  Caption(engine, "resolution_caption", {kLeft, 360, 340, 64}, "settings_resolution");
  // Left without options here because Start fills the list after it has set the full-screen
  // toggle.
  screen->resolution = Put<platform::Dropdown>(engine, "resolution", nullptr, {kField, 360, 300, 64});
  menu::MenuColors(*screen->resolution);
  screen->fullScreen = Put<platform::Toggle>(engine, "fullscreen", nullptr, {kField + 320, 360, 300, 64});
  menu::MenuColors(*screen->fullScreen);
  platform::LocalizedText::Bind(screen->fullScreen->gameObject(), "settings_fullscreen");

  Caption(engine, "language_caption", {kLeft, 450, 340, 64}, "settings_language");
  screen->language = Put<platform::Dropdown>(engine, "language", nullptr, {kField, 450, 300, 64});
  menu::MenuColors(*screen->language);
  screen->language->AddOptions(std::vector<std::string>(std::begin(kLanguageNames), std::end(kLanguageNames)));
  const auto& codes = platform::Localization::Languages();
  const auto current = std::find(codes.begin(), codes.end(), platform::Localization::CurrentLanguage());
  // The position in Languages() is used as the position in kLanguageNames, so both must keep the
  // same order. A language not in the list shows the first entry.
  screen->language->SetValueSilently(current == codes.end() ? 0 : static_cast<int>(current - codes.begin()));
  screen->language->onValueChanged.Add([](int index) {
    MenuAudio::Click();
    const auto& all = platform::Localization::Languages();
    // The menu's entries come from kLanguageNames, so an index could lie beyond the languages
    // actually available.
    if (index < 0 || index >= static_cast<int>(all.size())) return;
    // Stored only if the switch worked, so a language that failed is not kept as the choice.
    if (platform::Localization::SwitchLanguage(all[static_cast<size_t>(index)])) {
      Prefs::SetString(platform::Localization::kChosenLanguageKey, all[static_cast<size_t>(index)]);
    }
  });

  screen->gamepad = Put<platform::Toggle>(engine, "gamepad", nullptr, {kLeft, 540, 620, 64});
  menu::MenuColors(*screen->gamepad);
  platform::LocalizedText::Bind(screen->gamepad->gameObject(), "settings_gamepad");
  screen->gamepadWarning = Caption(engine, "gamepad_warning", {kLeft + 640, 540, 500, 64}, "settings_no_gamepad", 28);
  screen->gamepadWarning->color = {1, 0.55f, 0.5f, 1};

  auto* calibrate = Put<Button>(engine, "calibrate", nullptr, {kLeft, 630, 340, 72});
  menu::MenuColors(*calibrate);
  platform::LocalizedText::Bind(calibrate->gameObject(), "settings_calibrate");
  calibrate->gameObject().AddComponent<SceneButton>()->sceneName = scenes::kCalibration;
  // Empty until Start calls ChangedLanguage, which writes the delay.
  screen->delayLabel = Put<Label>(engine, "input_delay", nullptr, {kLeft + 360, 630, 600, 72}, "", 30);
  screen->delayLabel->style.vAlign = platform::VAlign::Middle;

  Caption(engine, "keys_caption", {1180, 190, 600, 60}, "settings_keys");
  // The buttons start at y 260 and are 84 apart, so the last is at 680. `i` is captured by value
  // and stays the action number after the loop has moved on.
  for (int i = 0; i < 6; ++i) {
    auto* bind = Put<Button>(engine, std::string("bind_") + SettingsScreen::kPrefKeys[i], nullptr,
                             {1180, 260.0f + i * 84.0f, 620, 70});
    menu::MenuColors(*bind);
    bind->textStyle.fontSize = 30;
    bind->onClick.Add([screen, i] { screen->OnBind(i); });
    screen->bindButtons[static_cast<size_t>(i)] = bind;
  }

  Caption(engine, "tournament_list_caption", {kLeft, 730, 340, 60}, "settings_tournament_list", 28);
  screen->tournamentList = Put<platform::InputField>(engine, "tournament_list", nullptr, {kField, 730, 640, 60});
  screen->tournamentList->placeholder = "https://example.org/tournaments.xml";
  // Filling the fields from the preferences lets ApplySettings see unedited addresses as
  // unchanged.
  screen->tournamentList->SetText(Prefs::GetString(TournamentDownloads::kCurrentListKey));
  Caption(engine, "finished_list_caption", {kLeft, 810, 340, 60}, "settings_finished_list", 28);
  screen->finishedList = Put<platform::InputField>(engine, "finished_list", nullptr, {kField, 810, 640, 60});
  screen->finishedList->placeholder = "https://example.org/finished.xml";
  screen->finishedList->SetText(Prefs::GetString(TournamentDownloads::kFinishedListKey));

  auto* back = Put<Button>(engine, "back", nullptr, {120, 900, 300, 90});
  menu::MenuColors(*back);
  platform::LocalizedText::Bind(back->gameObject(), "settings_back");
  // This button only carries a scene name and has no call to ApplySettings attached, unlike the
  // one below.
  back->gameObject().AddComponent<SceneButton>()->sceneName = scenes::kLevelSelection;
  auto* apply = Put<Button>(engine, "apply", nullptr, {480, 900, 400, 90});
  menu::MenuColors(*apply);
  platform::LocalizedText::Bind(apply->gameObject(), "settings_apply");
  apply->onClick.Add([screen] { screen->ApplySettings(); });

  // Gives the first slider the selection so the screen can be used without a pointer; skipped when
  // there is no UI input.
  if (auto* ui = platform::UiInput::Current()) {
    ui->firstSelected = screen->musicSlider;
    ui->SetSelected(screen->musicSlider);
  }
}

}  // namespace

// Passes Build on as the function for this scene's name; no objects are created here.
void SettingsScreen::Register(Engine& engine) { engine.RegisterScene(kSceneName, Build); }

}  // namespace bb
