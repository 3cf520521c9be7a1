#include "play/play_hud.h"

#include <utility>

#include <string>

#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "platform/label.h"
#include "platform/prefs.h"
#include "platform/touch_ui.h"
#include "play/beat_indicator.h"
#include "play/fight_tips.h"
#include "play/game_controller.h"
#include "play/key_hint.h"
#include "play/level_manager.h"
#include "level/play_text.h"
#include "level/scene_names.h"
#include "play/waveform_display.h"

namespace bb {
namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;
using platform::Image;
using platform::Label;
using platform::Rect;

constexpr Color kPanel{0.05f, 0.05f, 0.08f, 0.65f};
// Either side of the beat indicator's ring, between the key hint's panels.
constexpr float kBonusLeftX = 770, kBonusRightX = 1040;

template <class T>
T* Put(Engine& engine, const char* name, GameObject* parent, Rect r, int order = 100) {
  return PutOnScreen<T>(engine, name, parent, r, order);
}

Label* Text(Engine& engine, const char* name, GameObject* parent, Rect r, const std::string& text, int size,
            platform::HAlign align = platform::HAlign::Left) {
  Label* label = Put<Label>(engine, name, parent, r, 110);
  label->text = text;
  label->style.fontSize = size;
  label->style.hAlign = align;
  label->style.outlineWidth = 2;
  return label;
}

Image* Bar(Engine& engine, const char* name, GameObject* parent, Rect r, Color fill) {
  Image* back = Put<Image>(engine, name, parent, r, 100);
  back->color = kPanel;
  Image* bar = Put<Image>(engine, "fill", &back->gameObject(), {0, 0, r.w, r.h}, 101);
  bar->color = fill;
  bar->fillMethod = platform::FillMethod::Horizontal;
  bar->fillAmount = 0;
  return bar;
}

GameObject* Hidden(GameObject* object) {
  object->SetActive(false);
  return object;
}

void BuildPauseMenu(Engine& engine, GameController& controller, GameObject* hud) {
  GameObject* menu = engine.CreateObject("PauseMenu", hud);
  Image* shade = Put<Image>(engine, "shade", menu, {0, 0, 1920, 1080}, 200);
  shade->color = {0, 0, 0, 0.6f};
  Label* title = Text(engine, "title", menu, {0, 380, 1920, 100}, PlayText("play_paused", "Paused"), 80, platform::HAlign::Center);
  title->order = 210;
  Label* help = Text(engine, "keys", menu, {0, 520, 1920, 160}, PlayKeys::PauseHelp(), 40, platform::HAlign::Center);
  help->order = 210;
  Hidden(menu);
  controller.pauseMenu = menu;
}

// The controls along the bottom, either side of the beat indicator; drawn
// above the pause menu's shade, so they stay readable while paused.
void BuildKeyHint(Engine& engine, GameObject* hud, Label* chargeCaption) {
  GameObject* root = engine.CreateObject("key_hint", hud);
  auto* hint = root->AddComponent<KeyHint>();
  hint->chargeCaption = chargeCaption;
  hint->group = root->AddComponent<platform::UiGroup>();
  Put<Image>(engine, "left_panel", root, {20, 862, 740, 140}, 204)->color = kPanel;
  Put<Image>(engine, "right_panel", root, {1160, 862, 740, 140}, 204)->color = kPanel;
  hint->leftText = Text(engine, "left_keys", root, {36, 868, 720, 136}, "", 34);
  hint->rightText = Text(engine, "right_keys", root, {1164, 868, 720, 136}, "", 34, platform::HAlign::Right);
  for (Label* label : {hint->leftText, hint->rightText}) label->order = 205;
}

void BuildBeatIndicator(Engine& engine, GameObject* hud) {
  constexpr float kRing = 150;
  GameObject* mark = engine.CreateObject("beat_indicator", hud);
  mark->transform().localPosition = {960, 950, 0};
  Image* ring = Put<Image>(engine, "ring", mark, {-kRing / 2, -kRing / 2, kRing, kRing}, 104);
  ring->picture = "sprites/hud/beat_ring";
  ring->color = {1, 1, 1, 0.9f};
  // At the ring's centre: the indicator sizes the disc's rect about its object.
  Image* disc = Put<Image>(engine, "disc", mark, {0, 0, kRing / 2, kRing / 2}, 103);
  disc->picture = "sprites/hud/beat_disc";
  disc->color = {1, 0.82f, 0.3f, 1};
  auto* indicator = mark->AddComponent<BeatIndicator>();
  indicator->disc = disc;
  indicator->ringSize = kRing;
}

}  // namespace

void BeatPulse::Update() {
  const GameController* controller = GameController::Instance;
  const float pulse = controller ? controller->beatPulse : 0.0f;
  const float scale = 1.0f + strength * pulse;
  gameObject().transform().localScale = {scale, scale, 1};
}

void BonusBeatsDisplay::Update() {
  const StrikeZone* zone = StrikeZone::Instance;
  const bool lasting = zone && zone->bonusBeats > 0;
  if (shown && shown->activeSelf() != lasting) shown->SetActive(lasting);
}

void TouchReveal::Update() {
  if (controls && !controls->activeSelf() && gameObject().engine().input().touchCount() > 0) controls->SetActive(true);
}

void PlayKeys::Update() {
  const GameController* controller = GameController::Instance;
  if (!controller) return;
  const bool stopped = controller->paused || controller->runEnded();
  const auto& input = gameObject().engine().input();
  if (stopped && !controller->NamingScore() && (input.GetKeyDown(kMenuKey) || input.GetGamepadButtonDown(kMenuButton))) {
    // The tutorial runs among the menus: it goes back to the main menu itself.
    if (controller->tutorial && gameObject().engine().HasScene(scenes::kLevelSelection)) {
      platform::Time::SetTimeScale(1);
      gameObject().engine().LoadScene(scenes::kLevelSelection);
      return;
    }
    backToMenu_ = true;
    gameObject().engine().Quit();
  }
}

bool PlayKeys::TakeBackToMenu() { return std::exchange(backToMenu_, false); }

std::string PlayKeys::MenuKeyMeaning() {
  const LevelManager* level = LevelManager::Instance;
  bool backToMenu = level && level->fromLevelList;
  // The tutorial runs among the menus and goes back to the main menu itself.
  if (platform::Engine::HasCurrent()) {
    const platform::Engine& engine = platform::Engine::Current();
    backToMenu = backToMenu || (engine.activeScene() == scenes::kTutorialSceneNew && engine.HasScene(scenes::kLevelSelection));
  }
  return backToMenu ? PlayText("play_back_to_menu", "back to menu") : PlayText("play_quit", "quit");
}

std::string PlayKeys::PauseHelp() {
  const LevelManager* level = LevelManager::Instance;
  const bool pad = platform::Prefs::GetString("Gamepad") == "true";
  auto both = [pad](const std::string& key, const std::string& button) {
    return pad && !button.empty() && button != "None" ? key + " / " + button : key;
  };
  const std::string pause = both(KeyHint::KeyLabel(level ? level->pauseKey : "Escape"), level ? level->pauseButton : "Start");
  const std::string restart =
      both(KeyHint::KeyLabel(level ? level->restartKey : "Return"), level ? level->restartButton : "Back");
  std::string help = PlayText("play_pause_resume", "{0}: resume", {pause}) + "    " +
                     PlayText("play_pause_restart", "{0}: restart", {restart}) + "    ";
  // A player's own song keeps its clock on the music's beats and has no metronome.
  if (!level || !level->customMode) help += PlayText("play_pause_metronome", "{0}: metronome on/off", {kMetronomeKey}) + "    ";
  return help + both(KeyHint::KeyLabel(kMenuKey), kMenuButton) + ": " + MenuKeyMeaning();
}

void PlayHud::Build(Engine& engine, GameController& controller, PlayerCharacter& fighter, StrikeZone& zone) {
  GameObject* hud = engine.CreateObject("HUD");
  engine.CreateObject("PlayKeys", hud)->AddComponent<PlayKeys>();

  // Top left: score and multiplier, combo bar below.
  Put<Image>(engine, "score_panel", hud, {20, 20, 420, 170})->color = kPanel;
  fighter.scoreLabels = {Text(engine, "score", hud, {40, 28, 380, 60}, "0", 52)};
  controller.multiplierTexts = {Text(engine, "multiplier", hud, {40, 92, 380, 44}, "x1", 36)};
  controller.comboBar = Bar(engine, "combo_bar", hud, {40, 146, 380, 24}, {1, 0.75f, 0.2f, 1});
  fighter.scorePopup = Text(engine, "score_popup", hud, {460, 40, 300, 50}, "", 40);
  Hidden(&fighter.scorePopup->gameObject());

  // Top right: health bar and number, charge gauge, weapon panel.
  Put<Image>(engine, "health_panel", hud, {1480, 20, 420, 170})->color = kPanel;
  fighter.healthBar = Bar(engine, "health_bar", hud, {1500, 36, 300, 30}, {0.85f, 0.15f, 0.2f, 1});
  fighter.healthLabel = Text(engine, "health", hud, {1810, 30, 80, 44}, "5", 36);
  fighter.chargeGauge = Bar(engine, "charge_gauge", hud, {1500, 84, 220, 22}, {0.3f, 0.7f, 1, 1});
  const LevelManager* bindings = LevelManager::Instance;
  Label* chargeCaption = Text(engine, "charge_caption", hud, {1732, 74, 160, 40},
                              bindings ? KeyHint::ChargeCaption(*bindings) : PlayText("play_charge", "charge {0}", {KeyHint::KeyLabel("UpArrow")}), 30);
  GameObject* weapon = engine.CreateObject("weapon_panel", hud);
  fighter.weaponIcon = Put<Image>(engine, "weapon_icon", weapon, {1500, 118, 60, 60}, 102);
  fighter.weaponUsesLabel = Text(engine, "weapon_uses", weapon, {1570, 126, 200, 44}, "", 32);
  fighter.weaponIcons = {"sprites/icons/bonus_sword", "sprites/icons/bonus_disc", "sprites/icons/bonus_scythe"};
  fighter.weaponPanel = Hidden(weapon);

  // Bottom: song progress and the beats played, each captioned, so the bare
  // bar and number read as "song" and "beats"; sync indicator and meter.
  Text(engine, "song_caption", hud, {200, 1026, 148, 40}, PlayText("play_song", "song"), 30, platform::HAlign::Right);
  controller.songProgressBar = Bar(engine, "song_progress", hud, {360, 1040, 1200, 16}, {0.9f, 0.9f, 0.95f, 1});
  // Above the bar, a custom or tournament song's waveform (hidden until one is shown).
  GameObject* wave = engine.CreateObject("song_waveform", hud);
  controller.waveformDisplay = wave->AddComponent<WaveformDisplay>();
  controller.waveformDisplay->background = Put<Image>(engine, "song_waveform_back", wave, {360, 1014, 1200, 24}, 100);
  controller.waveformDisplay->fill = Put<Image>(engine, "song_waveform_fill", wave, {360, 1014, 1200, 24}, 101);
  controller.waveformDisplay->SetWaveform(nullptr);
  controller.beatCounterText = Text(engine, "beat_counter", hud, {1572, 1020, 110, 50}, "", 34, platform::HAlign::Right);
  Text(engine, "beat_counter_caption", hud, {1692, 1026, 200, 40}, PlayText("play_beats", "beats"), 30);
  GameObject* sync = engine.CreateObject("sync_indicator", hud);
  Text(engine, "sync_text", sync, {0, 180, 1920, 60}, PlayText("play_sync", "Strike on the beat to start"), 44, platform::HAlign::Center);
  controller.syncMeter = Bar(engine, "sync_meter", sync, {760, 250, 400, 22}, {0.4f, 1, 0.5f, 1});
  controller.syncIndicator = Hidden(sync);

  // Middle: the missed-beat popup, the zone's bonus beats, a tip when a blow
  // is first needed; bottom middle the beat itself, the keys either side.
  Label* missed = Text(engine, "missed_beat", hud, {0, 300, 1920, 70}, PlayText("play_missed_beat", "Missed beat!"), 56, platform::HAlign::Center);
  missed->color = {1, 0.35f, 0.3f, 1};
  controller.missedBeatPopup = Hidden(&missed->gameObject());
  // The bonus beats flank the beat indicator below the fighters' feet, one
  // count for each widened side, captioned once above the ring.
  GameObject* bonus = engine.CreateObject("bonus_beats", hud);
  zone.bonusLabels = {
      Text(engine, "bonus_left", bonus, {kBonusLeftX, 922, 110, 56}, "", 48, platform::HAlign::Right),
      Text(engine, "bonus_right", bonus, {kBonusRightX, 922, 110, 56}, "", 48)};
  Text(engine, "bonus_caption", bonus, {760, 838, 400, 36}, PlayText("play_wide_reach", "beats of wide reach"), 30, platform::HAlign::Center);
  engine.CreateObject("BonusBeatsDisplay", hud)->AddComponent<BonusBeatsDisplay>()->shown = Hidden(bonus);
  Label* tip = Text(engine, "fight_tip", hud, {0, 196, 1920, 60}, "", 40, platform::HAlign::Center);
  tip->color = {1, 0.92f, 0.55f, 1};
  Hidden(&tip->gameObject());
  engine.CreateObject("FightTips", hud)->AddComponent<FightTips>()->label = tip;
  BuildBeatIndicator(engine, hud);
  // How the last press sat against the beat, above the ring and its bonus caption.
  controller.timingMeter = Text(engine, "timing_meter", hud, {760, 796, 400, 40}, "", 32, platform::HAlign::Center);
  BuildKeyHint(engine, hud, chargeCaption);

  // The touch controls, hidden until a finger lands on the screen.
  GameObject* touch = engine.CreateObject("touch_controls", hud);
  touch->AddComponent<platform::TouchUI>();
  controller.touchUI = Hidden(touch);
  engine.CreateObject("TouchReveal", hud)->AddComponent<TouchReveal>()->controls = touch;

  // The damage flash over everything, transparent until the fighter is hit.
  Image* flash = Put<Image>(engine, "damage_flash", hud, {0, 0, 1920, 1080}, 190);
  flash->color = {1, 0, 0, 0};
  fighter.flashImages = {flash};

  BuildPauseMenu(engine, controller, hud);
}

}  // namespace bb
