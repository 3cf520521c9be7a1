/*
 * Answers whether an action went down by asking the touch control, then the gamepad button, then
 * the key, and stopping at the first that did. The run set-up and touch UI are looked up once, in
 * the constructor, so a FighterInput made before they exist goes on without them.
 * AnnounceControlKeys stands apart: it looks up its instances on each call.
 */
#include "combat/fighter_input.h"

#include "level/run_clock.h"
#include "level/run_setup.h"

namespace bb {

namespace {

// Both an empty name and "None" mean unbound, and the input is then not asked at all.
bool Bound(const std::string& name) { return !name.empty() && name != "None"; }

const std::string kLeft = "LeftArrow", kRight = "RightArrow", kUp = "UpArrow", kDown = "DownArrow";
const std::string kNone;

}  // namespace

// The input is kept by reference and must outlive this object.
FighterInput::FighterInput(const platform::Input& input)
    : input_(input), setup_(RunSetup::Instance), touch_(platform::TouchUI::Instance) {}

bool FighterInput::Pressed(platform::TouchAction action, const std::string& key, const std::string& button) const {
  if (touch_ && touch_->GetActionDown(action)) return true;
  if (Bound(button) && input_.GetGamepadButtonDown(button)) return true;
  return Bound(key) && input_.GetKeyDown(key);
}

bool FighterInput::Left() const {
  return Pressed(platform::TouchAction::Left, setup_ ? setup_->leftKey : kLeft, setup_ ? setup_->leftButton : kNone);
}

bool FighterInput::Right() const {
  return Pressed(platform::TouchAction::Right, setup_ ? setup_->rightKey : kRight,
                 setup_ ? setup_->rightButton : kNone);
}

bool FighterInput::Down() const {
  return Pressed(platform::TouchAction::DownR, setup_ ? setup_->downKey : kDown, setup_ ? setup_->downButton : kNone);
}

bool FighterInput::DownTouchLeft() const { return touch_ && touch_->GetActionDown(platform::TouchAction::DownL); }

bool FighterInput::Up() const {
  // Pressed takes a single touch action, so the right-hand one is asked separately.
  return Pressed(platform::TouchAction::UpL, setup_ ? setup_->upKey : kUp, setup_ ? setup_->upButton : kNone) ||
         (touch_ && touch_->GetActionDown(platform::TouchAction::UpR));
}

void FighterInput::AnnounceControlKeys(const platform::Input& input) {
  RunClock* clock = RunClock::Instance;
  const RunSetup* setup = RunSetup::Instance;
  if (!clock || !setup) return;
  auto down = [&input](const std::string& key, const std::string& button) {
    return (Bound(key) && input.GetKeyDown(key)) || (Bound(button) && input.GetGamepadButtonDown(button));
  };
  const bool restart = down(setup->restartKey, setup->restartButton);
  const bool pause = down(setup->pauseKey, setup->pauseButton);
  // One call carries both flags, so pressing pause and restart in the same frame is announced
  // once. Pause comes first in the arguments.
  if (restart || pause) clock->controlKeysPressed.Invoke(pause, restart);
}

}  // namespace bb
