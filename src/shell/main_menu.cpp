/*
 * Builds the main menu anew each time its scene is loaded: one column of buttons, with notes
 * beside those that need explaining. Entries for scenes the engine does not know are made
 * unusable, so those scenes must be registered before the menu is built. Stored preferences then
 * decide whether the tutorial is offered, whether playing is allowed and which button has the
 * focus first.
 */
#include "shell/main_menu.h"

#include <filesystem>
#include <string>

#include "combat/ability_shop.h"
#include "meta/menu_music.h"
#include "meta/menu_widgets.h"
#include "meta/tournament_screen.h"
#include "platform/camera.h"
#include "platform/label.h"
#include "platform/prefs.h"
#include "platform/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_input.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"
#include "play/scene_button.h"
#include "level/scene_names.h"
#include "play/tutorial.h"
#include "shell/tutorial_scene.h"
#include "meta/front_end.h"
#include "platform/localization.h"
#include "platform/localized_text.h"

namespace bb {
namespace {

using platform::Button;
using platform::Engine;
using platform::GameObject;
using platform::Label;
using menu::Put;

constexpr const char* kSettingsScene = "Settings";
// Rows are 84 high and 92 apart, which leaves a gap of 8. Notes beside a row start 24 past the
// column's right edge, at 660 + 600 + 24 = 1284.
constexpr float kColumnX = 660, kColumnW = 600, kRowH = 84, kRowStep = 92;

// The button is given no caption here; binding the key writes it and renews it when the language
// changes.
Button* MenuButton(Engine& engine, const std::string& name, float y, const char* key) {
  auto* button = Put<Button>(engine, name, nullptr, {kColumnX, y, kColumnW, kRowH});
  button->textStyle.hAlign = platform::HAlign::Center;
  menu::MenuColors(*button);
  platform::LocalizedText::Bind(button->gameObject(), key);
  return button;
}

// A scene button; while the build has no such scene it is unusable and says so.
Button* SceneEntry(Engine& engine, const std::string& name, float y, const char* key, const char* scene) {
  Button* button = MenuButton(engine, name, y, key);
  if (engine.HasScene(scene)) {
    button->gameObject().AddComponent<SceneButton>()->sceneName = scene;
  } else {
    button->usable = false;
    auto* note = Put<Label>(engine, name + "_note", nullptr, {kColumnX + kColumnW + 24, y, 520, kRowH}, "", 28);
    note->style.vAlign = platform::VAlign::Middle;
    note->color = {0.75f, 0.72f, 0.85f, 1};
    platform::LocalizedText::Bind(note->gameObject(), "menu_unavailable");
  }
  return button;
}

// The tutorial starts with its own song; a player who has not finished it is
// offered it beside the entry.
Button* TutorialEntry(Engine& engine, float y) {
  Button* button = MenuButton(engine, "tutorial", y, "menu_tutorial");
  if (!engine.HasScene(scenes::kTutorialSceneNew)) {
    button->usable = false;
    return button;
  }
  button->onClick.Add([] {
    MenuAudio::Click();
    TutorialScene::Start();
  });
  // Only the exact text "true" counts as finished; any other stored value still shows the offer.
  if (platform::Prefs::GetString(Tutorial::kCompletedKey) != "true") {
    auto* offer = Put<Label>(engine, "tutorial_offer", nullptr, {kColumnX + kColumnW + 24, y, 560, kRowH}, "", 28);
    offer->style.vAlign = platform::VAlign::Middle;
    offer->style.wrap = true;
    offer->color = {0.55f, 0.95f, 0.6f, 1};
    platform::LocalizedText::Bind(offer->gameObject(), "menu_tutorial_offer");
  }
  return button;
}


void Build(Engine& engine) {
  // Comes before the rest so that the persistent objects are there when the menu uses them.
  FrontEnd::EnsurePersistent(engine);
  if (MenuAudio::Instance) MenuAudio::Instance->ResumeMusic();
  platform::Screen::SetCursorVisible(true);  // the level list hides it for a gamepad player
  auto* camera = engine.CreateObject("Main Camera")->AddComponent<platform::Camera>();
  camera->backgroundColor = {0.12f, 0.09f, 0.22f, 1};
  auto* title = Put<Label>(engine, "title", nullptr, {0, 70, 1920, 130}, "Beatbrawl", 104);
  title->style.hAlign = platform::HAlign::Center;

  float y = 230;
  Button* play = SceneEntry(engine, "play", y, "menu_play", scenes::kMetaGame);
  // The player's own songs: the custom-track screen, entered through the menu's custom entry.
  Button* own = SceneEntry(engine, "own_song", y += kRowStep, "menu_own_song", scenes::kMetaGameCustom);
  // SceneEntry adds a SceneButton only when the scene exists, so there may be none to mark.
  if (auto* entry = own->gameObject().GetComponent<SceneButton>()) entry->custom = true;
  Button* abilities = MenuButton(engine, "abilities", y += kRowStep, "menu_abilities");
  abilities->onClick.Add([&engine] {
    MenuAudio::Click();
    // The callback loads this menu's own scene again, so the menu is rebuilt from the current
    // preferences.
    AbilityShop::Open(engine, [&engine] { engine.LoadScene(scenes::kLevelSelection); });
  });
  SceneEntry(engine, "tournaments", y += kRowStep, "menu_tournaments", scenes::kTournamentScene);
  TournamentMenuCard::Add(engine);
  TutorialEntry(engine, y += kRowStep);
  Button* settings = SceneEntry(engine, "settings", y += kRowStep, "menu_settings", kSettingsScene);
  Button* quit = MenuButton(engine, "quit", y += kRowStep, "menu_quit");
  quit->onClick.Add([&engine] {
    MenuAudio::Click();
    FrontEnd::ForgetPick();
    engine.Quit();
  });

  // Playing waits for the timing check; the settings lead there.
  Button* first = play;
  // Runs after the entries are built because it overrides their usable state. The focus moves to
  // the settings, so a gamepad or keyboard player does not start on a button that cannot be
  // pressed.
  if (!platform::Prefs::HasKey("InputDelay")) {
    play->usable = false;
    own->usable = false;
    auto* hint = Put<Label>(engine, "needs_calibration", nullptr, {kColumnX + kColumnW + 24, 250, 560, kRowH}, "", 28);
    hint->style.vAlign = platform::VAlign::Middle;
    hint->style.wrap = true;
    hint->color = {1, 0.75f, 0.4f, 1};
    platform::LocalizedText::Bind(hint->gameObject(), "menu_needs_calibration");
    first = settings;
  }
  MenuMusic::AddView(engine, 12, false);  // last, so its song list lies over the rest
  // Without a current UI input there is no focus to set, and the menu is left as built.
  if (auto* ui = platform::UiInput::Current()) {
    ui->firstSelected = first;
    ui->SetSelected(first);
  }
}

}  // namespace

void MainMenu::Register(Engine& engine) { engine.RegisterScene(scenes::kLevelSelection, Build); }

}  // namespace bb
