#include "play/key_hint.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/engine.h"
#include "platform/touch_ui.h"
#include "play/game_controller.h"
#include "play/level_manager.h"

namespace bb {
namespace {

// "LeftShift" -> "Left Shift".
std::string Spaced(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (i > 0 && std::isupper(c) && !std::isupper(static_cast<unsigned char>(name[i - 1]))) out += ' ';
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

std::string KeyHint::KeyLabel(std::string_view keyName) {
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"LeftArrow", "\u2190"}, {"RightArrow", "\u2192"}, {"UpArrow", "\u2191"},   {"DownArrow", "\u2193"},
      {"Escape", "Esc"},       {"Return", "Enter"},      {"KeypadEnter", "Enter"}, {"BackQuote", "`"},
      {"Minus", "-"},          {"Equals", "="},          {"LeftBracket", "["},    {"RightBracket", "]"},
      {"Semicolon", ";"},      {"Quote", "'"},           {"Comma", ","},          {"Period", "."},
      {"Slash", "/"},          {"Backslash", "\\"},      {"PageUp", "Page Up"},   {"PageDown", "Page Down"},
  };
  for (const auto& [name, label] : kNamed) {
    if (keyName == name) return std::string(label);
  }
  if (keyName.starts_with("Alpha") && keyName.size() == 6) return std::string(keyName.substr(5));
  if (keyName.starts_with("Keypad")) return "Num " + std::string(keyName.substr(6));
  return Spaced(keyName);
}

std::string KeyHint::ChargeCaption(const LevelManager& bindings) {
  return "charge " + KeyLabel(bindings.upKey);
}

KeyHint::Lines KeyHint::For(const LevelManager& b) {
  // The lane keys sit on their lane's side; each line reads from its screen edge.
  return {KeyLabel(b.leftKey) + "  strike left\n" + KeyLabel(b.upKey) + "  charge: breaks shields, not armour\n" +
              KeyLabel(b.pauseKey) + "  pause    " + KeyLabel(b.restartKey) + "  restart",
          "strike right  " + KeyLabel(b.rightKey) + "\nboost reach  " + KeyLabel(b.downKey) + "\nevery key on the beat"};
}

KeyHint::Lines KeyHint::ForTouch() {
  return {"tap \u2190  strike left\ntap \u2191  charge\ncharge breaks shields, not armour",
          "strike right  tap \u2192\nboost reach  tap \u2193\nevery tap on the beat"};
}

std::string KeyHint::TouchChargeCaption() { return "charge \u2191"; }

bool KeyHint::TouchShown() {
  const platform::TouchUI* touch = platform::TouchUI::Instance;
  return touch && touch->enabled() && touch->gameObject().activeInHierarchy();
}

void KeyHint::Word(bool touch) {
  const LevelManager* bindings = LevelManager::Instance;
  if (!touch && !bindings) return;
  wordedFor_ = touch ? 1 : 0;
  const Lines lines = touch ? ForTouch() : For(*bindings);
  if (leftText) leftText->text = lines.left;
  if (rightText) rightText->text = lines.right;
  if (chargeCaption) chargeCaption->text = touch ? TouchChargeCaption() : ChargeCaption(*bindings);
}

void KeyHint::Start() { Word(TouchShown()); }

void KeyHint::Update() {
  const GameController* controller = GameController::Instance;
  if (!controller || !group) return;
  const bool touch = TouchShown();
  if (wordedFor_ != (touch ? 1 : 0)) {
    Word(touch);
    fightStartBeat_ = -1;  // new controls: named again for the next bars
  }
  float target = 1;
  if (controller->runEnded()) {
    target = 0;
    group->alpha = 0;
  } else if (controller->paused) {
    group->alpha = 1;
  } else if (controller->initialising || controller->syncPhase || !controller->timerRunning) {
    fightStartBeat_ = -1;
  } else {
    if (fightStartBeat_ < 0) fightStartBeat_ = controller->beatsPlayed;
    if (controller->beatsPlayed - fightStartBeat_ >= kFightBeats) target = 0;
  }
  const float step = platform::Time::unscaledDeltaTime() / kFadeSeconds;
  group->alpha = target > group->alpha ? std::min(target, group->alpha + step) : std::max(target, group->alpha - step);
}

}  // namespace bb
