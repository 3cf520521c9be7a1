/*
 * Words the two hint lines and the charge caption from the key bindings or the touch arrows, and
 * fades them with the state of the fight. Start words the texts once; Update rewords them when the
 * touch controls come or go, picks a target alpha of 0 or 1 and steps towards it. In wordedFor_
 * and fightStartBeat_, -1 means not yet set: no controls named, no beat to count from.
 */
#include "play/key_hint.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/engine.h"
#include "platform/touch_ui.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "level/play_text.h"

namespace bb {
namespace {

// "LeftShift" -> "Left Shift".
std::string Spaced(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // A capital after another capital gets no space, so a run of capitals stays together. The
    // unsigned char casts are needed because std::isupper is undefined for negative values.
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
  // The table is searched before the prefix rules, so "KeypadEnter" gives "Enter" and not "Num
  // Enter".
  for (const auto& [name, label] : kNamed) {
    if (keyName == name) return std::string(label);
  }
  // Six characters are "Alpha" and one more, which is the label; a longer name starting with
  // "Alpha" falls through to Spaced.
  if (keyName.starts_with("Alpha") && keyName.size() == 6) return std::string(keyName.substr(5));
  if (keyName.starts_with("Keypad")) return "Num " + std::string(keyName.substr(6));
  return Spaced(keyName);
}

std::string KeyHint::ChargeCaption(const LevelManager& bindings) {
  return PlayText("play_charge", "charge {0}", {KeyLabel(bindings.upKey)});
}

KeyHint::Lines KeyHint::For(const LevelManager& b) {
  // The lane keys sit on their lane's side; each line reads from its screen edge.
  return {PlayText("play_hint_left", "{0}  strike left", {KeyLabel(b.leftKey)}) + "\n" +
              PlayText("play_hint_charge", "{0}  charge: breaks shields, not armour", {KeyLabel(b.upKey)}) + "\n" +
              PlayText("play_hint_pause", "{0}  pause", {KeyLabel(b.pauseKey)}) + "    " +
              PlayText("play_hint_restart", "{0}  restart", {KeyLabel(b.restartKey)}),
          PlayText("play_hint_right", "strike right  {0}", {KeyLabel(b.rightKey)}) + "\n" +
              PlayText("play_hint_boost", "boost reach  {0}", {KeyLabel(b.downKey)}) + "\n" +
              PlayText("play_hint_on_beat", "every key on the beat")};
}

KeyHint::Lines KeyHint::ForTouch() {
  auto tap = [](std::string_view arrow) { return PlayText("play_tap", "tap {0}", {arrow}); };
  return {PlayText("play_hint_left", "{0}  strike left", {tap("\u2190")}) + "\n" +
              PlayText("play_touch_charge", "{0}  charge", {tap("\u2191")}) + "\n" +
              PlayText("play_touch_charge_note", "charge breaks shields, not armour"),
          PlayText("play_hint_right", "strike right  {0}", {tap("\u2192")}) + "\n" +
              PlayText("play_hint_boost", "boost reach  {0}", {tap("\u2193")}) + "\n" +
              PlayText("play_touch_on_beat", "every tap on the beat")};
}

std::string KeyHint::TouchChargeCaption() { return PlayText("play_charge", "charge {0}", {"\u2191"}); }

bool KeyHint::TouchShown() {
  const platform::TouchUI* touch = platform::TouchUI::Instance;
  return touch && touch->enabled() && touch->gameObject().activeInHierarchy();
}

void KeyHint::Word(bool touch) {
  const LevelManager* bindings = LevelManager::Instance;
  // Without touch controls and without a level manager there is nothing to name. wordedFor_ stays
  // unchanged, so Update tries again on its next call.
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
    // Setting alpha to the target here skips the fade: the hint goes at once when the run ends,
    // and in the pause branch it comes back at once.
    group->alpha = 0;
  } else if (controller->paused) {
    group->alpha = 1;
  } else if (controller->initialising || controller->syncPhase || !controller->timerRunning) {
    // Until the fight runs the target stays 1 and the count is held back, so beats before it do
    // not use up the hint's time.
    fightStartBeat_ = -1;
  } else {
    if (fightStartBeat_ < 0) fightStartBeat_ = controller->beatsPlayed;
    // Counted from the first beat seen in the fight: starting at beat 10, the fade begins once
    // beatsPlayed reaches 26.
    if (controller->beatsPlayed - fightStartBeat_ >= kFightBeats) target = 0;
  }
  // Unscaled time keeps the fade's length the same when game time is slowed or sped up. A frame of
  // 0.015 seconds moves alpha by 0.01, and min and max stop it exactly at the target.
  const float step = platform::Time::unscaledDeltaTime() / kFadeSeconds;
  group->alpha = target > group->alpha ? std::min(target, group->alpha + step) : std::max(target, group->alpha - step);
}

}  // namespace bb
