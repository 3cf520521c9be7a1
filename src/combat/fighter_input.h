#pragma once
// Which of the fighter's actions the player asked for this frame: the keys
// and gamepad buttons of the run's bindings (the defaults without a run
// set-up) and the on-screen touch actions. Each answer reads the input when
// asked. The pause and restart keys are the run's flow: they are announced on
// the run clock.

#include <string>

#include "platform/input.h"
#include "platform/touch_ui.h"

namespace bb {

class RunSetup;

class FighterInput {
 public:
  explicit FighterInput(const platform::Input& input);

  bool Left() const;
  bool Right() const;
  // The down key or button, or the right-hand touch action for it.
  bool Down() const;
  // The left-hand touch action for down (no lock holds it back).
  bool DownTouchLeft() const;
  // The up key or button, the left-hand touch action for it or the right-hand one.
  bool Up() const;

  // The pause or restart key (or button) went down: told to the run clock.
  // Nothing without a run clock or a run set-up.
  static void AnnounceControlKeys(const platform::Input& input);

 private:
  // The touch control, the key or the gamepad button of an action went down.
  bool Pressed(platform::TouchAction action, const std::string& key, const std::string& button) const;

  const platform::Input& input_;
  const RunSetup* setup_;
  const platform::TouchUI* touch_;
};

}  // namespace bb
