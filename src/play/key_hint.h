#pragma once
// The controls along the bottom of the play scene, named by the player's own
// key bindings, or by the touch buttons while the on-screen touch controls are
// up: shown while the fight gets under way (and while paused), then faded out
// so they do not clutter the fight; a switch of controls brings them back.

#include <string>
#include <string_view>

#include "platform/graphic.h"
#include "platform/label.h"

namespace bb {

class LevelManager;

class KeyHint : public platform::Behaviour {
 public:
  // Beats of the fight, after the sync phase, the hint stays up for.
  static constexpr int kFightBeats = 16;
  static constexpr float kFadeSeconds = 1.5f;

  // ---- set by the HUD
  platform::UiGroup* group = nullptr;
  platform::Label* leftText = nullptr;   // the left lane's keys, read from the left edge
  platform::Label* rightText = nullptr;  // the right lane's keys, read from the right edge
  platform::Label* chargeCaption = nullptr;  // the charge gauge's caption

  // A key as its cap shows it: arrows as arrows, "Escape" as "Esc", "Alpha1" as "1".
  static std::string KeyLabel(std::string_view keyName);
  // The gauge's caption, naming the key that fills it.
  static std::string ChargeCaption(const LevelManager& bindings);
  struct Lines {
    std::string left, right;
  };
  static Lines For(const LevelManager& bindings);
  // The touch controls: a strike button on each side, charge (up) and boost
  // (down) on both; they have no pause or restart.
  static Lines ForTouch();
  static std::string TouchChargeCaption();
  // The on-screen touch controls are up.
  static bool TouchShown();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Word(bool touch);

  int fightStartBeat_ = -1;
  int wordedFor_ = -1;  // 0 the keys, 1 the touch controls
};

}  // namespace bb
