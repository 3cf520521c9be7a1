/*
 * Turns pointer contacts into per-action state once a frame and draws the matching buttons. While
 * enabled, a hook on the engine's afterInput event runs Read, which clears last frame's edges and
 * then passes presses and releases to Press and Release. contacts_ remembers which action each
 * pointer holds, and state_ counts the holders of each action. The permission flags are applied
 * when state is queried, hit-tested or drawn, not when it is recorded.
 */
#include "platform/touch_ui.h"

namespace bb::platform {
namespace {

size_t Index(TouchAction a) { return static_cast<size_t>(a); }

}  // namespace

const char* TouchActionName(TouchAction action) {
  switch (action) {
    case TouchAction::UpL: return "UpL";
    case TouchAction::DownL: return "DownL";
    case TouchAction::Left: return "Left";
    case TouchAction::Right: return "Right";
    case TouchAction::UpR: return "UpR";
    case TouchAction::DownR: return "DownR";
  }
  return "";
}

TouchUI::TouchUI() {
  order = 900;  // above the game's UI
  catchesPointer = true;
  color = {1, 1, 1, 0.35f};
  // Thumbs rest low on each side: the strike button outside, up above and
  // down below it, nearer the middle.
  buttons[Index(TouchAction::Left)] = {40, 620, 260, 260};
  buttons[Index(TouchAction::UpL)] = {330, 560, 200, 170};
  buttons[Index(TouchAction::DownL)] = {330, 770, 200, 170};
  // The right side mirrors the left about x = 960: UpL spans 330 to 530, UpR 1390 to 1590.
  buttons[Index(TouchAction::Right)] = {1620, 620, 260, 260};
  buttons[Index(TouchAction::UpR)] = {1390, 560, 200, 170};
  buttons[Index(TouchAction::DownR)] = {1390, 770, 200, 170};
}

void TouchUI::Awake() {
  if (Instance && Instance != this) {
    gameObject().engine().Destroy(&gameObject());
    return;
  }
  Instance = this;
}

void TouchUI::OnDestroy() {
  // A duplicate destroyed by Awake must not clear the pointer to the surviving copy.
  if (Instance == this) Instance = nullptr;
}

void TouchUI::OnEnable() {
  Graphic::OnEnable();
  // Read before any script's Update, so every script sees this frame's actions.
  hook_ = gameObject().engine().afterInput.Add([this](Engine& e) { Read(e.input()); }, this);
}

void TouchUI::OnDisable() {
  gameObject().engine().afterInput.Remove(hook_);
  // Forgetting the contacts means a finger lifted later is ignored, and one still down after
  // re-enabling must touch again. No up edge is reported for actions held at this point.
  contacts_.clear();
  state_ = {};
  Graphic::OnDisable();
}

bool TouchUI::Allowed(TouchAction action) const {
  if (!CanInput) return false;
  switch (action) {
    case TouchAction::Left: return CanLeft;
    case TouchAction::Right: return CanRight;
    case TouchAction::UpL:
    case TouchAction::UpR: return CanUp;
    case TouchAction::DownL:
    case TouchAction::DownR: return CanDown;
  }
  return false;
}

bool TouchUI::GetActionDown(TouchAction a) const { return Allowed(a) && state_[Index(a)].down; }
// Holders are counted even while an action is switched off, so switching it back on under a
// resting finger reads as held, without a down edge.
bool TouchUI::GetAction(TouchAction a) const { return Allowed(a) && state_[Index(a)].holders > 0; }
bool TouchUI::GetActionUp(TouchAction a) const { return Allowed(a) && state_[Index(a)].up; }

std::optional<TouchAction> TouchUI::ButtonAt(Vec2 p) const {
  // Where rectangles overlap, the lowest action number wins.
  for (int i = 0; i < kTouchActionCount; ++i)
    if (buttons[static_cast<size_t>(i)].Contains(p)) return static_cast<TouchAction>(i);
  return std::nullopt;
}

bool TouchUI::HitTest(Vec2 p) const {
  const auto a = ButtonAt(p);
  return a && Allowed(*a);
}

void TouchUI::Press(int pointer, Vec2 position) {
  // A pointer holds one action at a time; a repeated press is ignored so holders is not counted
  // twice.
  if (contacts_.count(pointer)) return;
  const auto a = ButtonAt(position);
  if (!a) return;
  contacts_[pointer] = *a;
  State& s = state_[Index(*a)];
  // Only the first holder makes a down edge and only the last release an up edge: with two fingers
  // on one button, holders goes 1, 2, 1, 0 and each edge fires once.
  if (s.holders++ == 0) s.down = true;
}

void TouchUI::Release(int pointer) {
  auto it = contacts_.find(pointer);
  if (it == contacts_.end()) return;
  State& s = state_[Index(it->second)];
  contacts_.erase(it);
  if (--s.holders == 0) s.up = true;
}

void TouchUI::Read(const Input& input) {
  // Edges last one frame, while holders carries over.
  for (auto& s : state_) s.down = s.up = false;
  if (input.GetMouseButtonDown(0)) Press(-1, input.mousePosition());
  // Presses before releases: a finger that takes over a held button from one
  // lifting in the same frame keeps the action held, without a new press.
  for (const Touch& t : input.touches())
    if (t.phase == TouchPhase::Began) Press(t.fingerId, t.position);
  for (const Touch& t : input.touches())
    if (t.phase == TouchPhase::Ended) Release(t.fingerId);
  if (input.GetMouseButtonUp(0)) Release(-1);
}

void TouchUI::Emit(const DrawContext& ctx) {
  if (!CanInput) return;
  // Ordered by the TouchAction numbers, since the loop index is used for both.
  static const char* const kPictures[kTouchActionCount] = {"sprites/touch/up",   "sprites/touch/down",
                                                           "sprites/touch/left", "sprites/touch/right",
                                                           "sprites/touch/up",   "sprites/touch/down"};
  for (int i = 0; i < kTouchActionCount; ++i) {
    const auto a = static_cast<TouchAction>(i);
    if (!Allowed(a)) continue;
    DrawItem d;
    d.picture = kPictures[i];
    d.dst = buttons[static_cast<size_t>(i)];
    Color c = color;
    // A held button is drawn more solid: the default alpha 0.35 becomes 0.77, capped at 1.
    if (state_[Index(a)].holders > 0) c.a = std::min(1.0f, c.a * 2.2f);
    d.color = Tinted(c);
    d.source = this;
    ctx.Add(std::move(d));
  }
}

}  // namespace bb::platform
