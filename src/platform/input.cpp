/*
 * Collects input changes in a queue and turns them into per-frame state. The Queue functions and
 * Tap only append; BeginFrame first clears what belonged to the last frame, then applies the queue
 * in order through Apply, holding back changes that would hide a press or a touch's start. Between
 * two BeginFrame calls the state stands still, so every query in a frame gets the same answer.
 * Keys, mouse buttons and pad buttons share one scheme: held lasts, while down and up mark a
 * change in this frame.
 */
#include "platform/input.h"

#include <algorithm>

namespace bb::platform {
namespace {

std::vector<std::string> MakeKeyNames() {
  std::vector<std::string> k = {"None",       "Backspace",   "Tab",          "Return",      "Escape",
                                "Space",      "Delete",      "Insert",       "Home",        "End",
                                "PageUp",     "PageDown",    "UpArrow",      "DownArrow",   "LeftArrow",
                                "RightArrow", "LeftShift",   "RightShift",   "LeftControl", "RightControl",
                                "LeftAlt",    "RightAlt",    "CapsLock",     "Pause",       "Print",
                                "Minus",      "Equals",      "LeftBracket",  "RightBracket", "Semicolon",
                                "Quote",      "Comma",       "Period",       "Slash",       "Backslash",
                                "BackQuote",  "KeypadEnter", "KeypadPlus",   "KeypadMinus", "KeypadMultiply",
                                "KeypadDivide", "KeypadPeriod"};
  for (char c = 'A'; c <= 'Z'; ++c) k.emplace_back(1, c);
  for (int i = 0; i <= 9; ++i) k.push_back("Alpha" + std::to_string(i));
  for (int i = 0; i <= 9; ++i) k.push_back("Keypad" + std::to_string(i));
  for (int i = 1; i <= 12; ++i) k.push_back("F" + std::to_string(i));
  return k;
}

// A name that was never stored reads as false. The lookup uses find, so asking about a button does
// not add it to the map.
template <class Map>
bool Flag(const Map& m, std::string_view name) {
  auto it = m.find(std::string(name));
  return it != m.end() && it->second;
}

}  // namespace

// ---- Gamepad --------------------------------------------------------------------

bool Gamepad::GetButton(std::string_view b) const { return Flag(held, b); }
bool Gamepad::GetButtonDown(std::string_view b) const { return Flag(down, b); }
bool Gamepad::GetButtonUp(std::string_view b) const { return Flag(up, b); }
float Gamepad::GetAxis(std::string_view a) const {
  auto it = axes.find(std::string(a));
  return it == axes.end() ? 0.0f : it->second;
}

// ---- names ----------------------------------------------------------------------

const std::vector<std::string>& Input::KeyNames() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::vector<std::string> names = MakeKeyNames();
  return names;
}

// A linear search with an exact, case-sensitive match; "None" is in the list and counts as a name.
bool Input::IsKeyName(std::string_view name) {
  const auto& n = KeyNames();
  return std::find(n.begin(), n.end(), name) != n.end();
}

const std::vector<std::string>& Input::GamepadButtonNames() {
  static const std::vector<std::string> names = {
      "A",           "B",           "X",          "Y",         "Back",     "Guide",    "Start",      "LeftStick",
      "RightStick",  "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};
  return names;
}

const std::vector<std::string>& Input::GamepadAxisNames() {
  static const std::vector<std::string> names = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger",
                                                 "RightTrigger"};
  return names;
}

// ---- queries --------------------------------------------------------------------

const Input::KeyState* Input::Find(std::string_view key) const {
  // A key gets its entry at its first change, so null means it has not been touched yet and the
  // queries answer false. Names are not checked against KeyNames, so a misspelt one also just
  // reads as not pressed.
  auto it = keys_.find(std::string(key));
  return it == keys_.end() ? nullptr : &it->second;
}

bool Input::GetKeyDown(std::string_view key) const {
  const auto* s = Find(key);
  return s && s->down;
}

bool Input::GetKey(std::string_view key) const {
  const auto* s = Find(key);
  return s && s->held;
}

bool Input::GetKeyRepeat(std::string_view key) const {
  const auto* s = Find(key);
  return s && s->repeat;
}

bool Input::GetKeyUp(std::string_view key) const {
  const auto* s = Find(key);
  return s && s->up;
}

// A button outside 0 to 2 answers false instead of indexing past the array.
bool Input::GetMouseButtonDown(int button) const {
  return button >= 0 && button < 3 && mouse_[static_cast<size_t>(button)].down;
}
bool Input::GetMouseButton(int button) const {
  return button >= 0 && button < 3 && mouse_[static_cast<size_t>(button)].held;
}
bool Input::GetMouseButtonUp(int button) const {
  return button >= 0 && button < 3 && mouse_[static_cast<size_t>(button)].up;
}

std::vector<std::string> Input::GetJoystickNames() const {
  std::vector<std::string> names;
  for (const auto& p : gamepads_) names.push_back(p.name);
  return names;
}

bool Input::GetGamepadButtonDown(std::string_view button) const {
  return std::any_of(gamepads_.begin(), gamepads_.end(), [&](const Gamepad& p) { return p.GetButtonDown(button); });
}

bool Input::GetGamepadButton(std::string_view button) const {
  return std::any_of(gamepads_.begin(), gamepads_.end(), [&](const Gamepad& p) { return p.GetButton(button); });
}

// ---- feeding --------------------------------------------------------------------

void Input::QueueKeyDown(std::string_view key, double at) {
  Change c{Kind::Key, std::string(key), true};
  c.at = at;
  queue_.push_back(std::move(c));
}
void Input::QueueKeyUp(std::string_view key) { queue_.push_back(Change(Kind::Key, std::string(key), false)); }

void Input::QueueKeyRepeat(std::string_view key) { queue_.push_back(Change(Kind::KeyRepeat, std::string(key))); }

void Input::Tap(std::string_view key) {
  queue_.push_back(Change(Kind::Key, std::string(key), true));
  Change up{Kind::Key, std::string(key), false};
  // The first BeginFrame applies the press and counts this delay down to 0; the second applies the
  // release. The key is therefore held for exactly one frame, if nothing else changes it.
  up.delay = 1;
  queue_.push_back(std::move(up));
}

void Input::QueueMouseMove(Vec2 position) {
  Change c{Kind::MouseMove};
  c.position = position;
  queue_.push_back(std::move(c));
}

void Input::QueueMouseButton(int button, bool down, Vec2 position, double at) {
  // Apply and BeginFrame index mouse_ with this number unchecked, so other buttons must be dropped
  // here.
  if (button < 0 || button > 2) return;
  Change c{Kind::MouseButton, {}, down};
  c.id = button;
  c.position = position;
  c.at = at;
  queue_.push_back(std::move(c));
}

void Input::QueueScroll(float lines) {
  Change c{Kind::Scroll};
  c.value = lines;
  queue_.push_back(std::move(c));
}

void Input::QueueTouch(int fingerId, TouchPhase phase, Vec2 position, double at) {
  Change c{Kind::Touch};
  c.id = fingerId;
  c.phase = phase;
  c.position = position;
  c.at = at;
  queue_.push_back(std::move(c));
}

void Input::QueueText(std::string_view utf8) { queue_.push_back(Change(Kind::Text, std::string(utf8))); }
void Input::QueueDroppedFile(std::string_view path) { queue_.push_back(Change(Kind::Drop, std::string(path))); }

void Input::QueueGamepadAdded(int id, std::string name) {
  Change c{Kind::PadAdded, std::move(name)};
  c.id = id;
  queue_.push_back(std::move(c));
}

void Input::QueueGamepadRemoved(int id) {
  Change c{Kind::PadRemoved};
  c.id = id;
  queue_.push_back(std::move(c));
}

void Input::QueueGamepadButton(int id, std::string_view button, bool down, double at) {
  Change c{Kind::PadButton, std::string(button), down};
  c.id = id;
  c.at = at;
  queue_.push_back(std::move(c));
}

void Input::QueueGamepadAxis(int id, std::string_view axis, float value) {
  Change c{Kind::PadAxis, std::string(axis)};
  c.id = id;
  c.value = value;
  queue_.push_back(std::move(c));
}

// ---- the input step -------------------------------------------------------------

Gamepad* Input::Pad(int id) {
  // The pointer leads into the vector and holds only until a pad is added or removed; use it
  // within one change and do not keep it.
  for (auto& p : gamepads_)
    if (p.id == id) return &p;
  return nullptr;
}

// Only real changes count: a press of a held key or a release of a free one does nothing, so down
// is not set again while the key stays held. The release leaves down alone. If a press and a
// release are applied in the same step, down and up are both true and held is false, so GetKeyDown
// sees the key but GetKey does not.
void Input::ApplyKey(const std::string& key, bool down) {
  KeyState& s = keys_[key];
  if (down && !s.held) {
    s.held = true;
    s.down = true;
    anyDown_ = true;
    downOrder_.push_back(key);
  } else if (!down && s.held) {
    s.held = false;
    s.up = true;
  }
}

void Input::ApplyTouch(const Change& c) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == c.id; });
  if (c.phase == TouchPhase::Began) {
    // The finger is already listed, and a second entry would make the id ambiguous for later
    // moves.
    if (it != touches_.end()) return;
    touches_.push_back({c.id, c.position, {}, TouchPhase::Began});
    return;
  }
  if (it == touches_.end()) return;
  // Added up rather than set, since several moves can arrive in one frame. From x 100, moves to
  // 104 and 110 give 4 + 6 = 10, the whole way since the last frame.
  it->deltaPosition = it->deltaPosition + (c.position - it->position);
  it->position = c.position;
  if (c.phase == TouchPhase::Ended) {
    it->phase = TouchPhase::Ended;
  } else if (it->phase != TouchPhase::Began) {
    it->phase = TouchPhase::Moved;
  }
}

void Input::Apply(const Change& c) {
  switch (c.kind) {
    case Kind::Key:
      ApplyKey(c.name, c.down);
      break;
    case Kind::KeyRepeat:
      // A repeat is taken only while the key is held, so one that arrives after the release is
      // dropped. It leaves down unset, which keeps GetKeyDown to the first press.
      if (auto it = keys_.find(c.name); it != keys_.end() && it->second.held) it->second.repeat = true;
      break;
    case Kind::MouseMove:
      mousePosition_ = c.position;
      mouseSeen_ = true;
      break;
    case Kind::MouseButton: {
      KeyState& s = mouse_[static_cast<size_t>(c.id)];
      // The click brings its own position, so it lands in the right place even when no move was
      // queued before it.
      mousePosition_ = c.position;
      mouseSeen_ = true;
      if (c.down && !s.held) {
        s.held = s.down = true;
      } else if (!c.down && s.held) {
        s.held = false;
        s.up = true;
      }
      break;
    }
    case Kind::Scroll:
      scroll_ += c.value;
      break;
    case Kind::Touch:
      ApplyTouch(c);
      break;
    case Kind::Drop:
      dropped_.push_back(c.name);
      break;
    case Kind::Text:
      text_ += c.name;
      break;
    case Kind::PadAdded:
      // An id that is already connected keeps its pad, with its name and held buttons.
      if (!Pad(c.id)) gamepads_.push_back({c.id, c.name, {}, {}, {}, {}});
      break;
    case Kind::PadRemoved:
      // The whole pad goes, held buttons included, so they do not report an up.
      std::erase_if(gamepads_, [&](const Gamepad& p) { return p.id == c.id; });
      break;
    case Kind::PadButton:
      if (Gamepad* p = Pad(c.id)) {
        // The reference creates the entry as false on first use, so a new button starts out
        // released.
        bool& held = p->held[c.name];
        if (c.down && !held) {
          held = true;
          p->down[c.name] = true;
        } else if (!c.down && held) {
          held = false;
          p->up[c.name] = true;
        }
      }
      break;
    case Kind::PadAxis:
      // Values for an unknown pad are dropped. The axis is kept until its next change, as
      // BeginFrame does not reset it.
      if (Gamepad* p = Pad(c.id)) p->axes[c.name] = Clamp(c.value, -1.0f, 1.0f);
      break;
  }
}

// Call this once per frame before anything queries input. The clearing must come before the queue
// is applied, or the new changes would be wiped at once.
void Input::BeginFrame() {
  for (auto& [name, s] : keys_) s.down = s.up = s.repeat = false;
  for (auto& m : mouse_) m.down = m.up = false;
  for (auto& p : gamepads_) {
    p.down.clear();
    p.up.clear();
  }
  // Ended touches have been visible for one frame by now. They must go before the loop below,
  // which would turn them into stationary ones that never leave.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  downOrder_.clear();
  anyDown_ = false;
  pressTime_ = -1;
  scroll_ = 0;
  text_.clear();
  dropped_.clear();

  // Changes that must wait are gathered here in their queued order.
  std::vector<Change> later;
  for (auto& c : queue_) {
    if (c.delay > 0) {
      --c.delay;
      later.push_back(std::move(c));
      continue;
    }
    // A press and its release queued for the same frame: the release waits one
    // frame so that the press is seen (a click or a tap is never lost).
    // A touch's first frame shows where it began, so its moves wait as well.
    const bool touchEndsEarly = c.kind == Kind::Touch && c.phase != TouchPhase::Began &&
                                std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) {
                                  return t.fingerId == c.id && t.phase == TouchPhase::Began;
                                });
    // The down flag was cleared above, so if it is set the press was applied in this very step. A
    // press and release queued together thus show down in this frame and up in the next.
    const bool clickEndsEarly =
        c.kind == Kind::MouseButton && !c.down && mouse_[static_cast<size_t>(c.id)].down;
    if (touchEndsEarly || clickEndsEarly) {
      // For a touch queued as began, moved and ended, this frame shows Began; the next applies
      // both others and shows Ended with the full movement.
      later.push_back(std::move(c));
      continue;
    }
    const bool press = c.kind == Kind::Touch ? c.phase == TouchPhase::Began
                                             : c.down && (c.kind == Kind::Key || c.kind == Kind::PadButton ||
                                                          c.kind == Kind::MouseButton);
    // Unstamped presses carry -1 and do not count. Stamps 12.1 and 12.3 in one frame give 12.3,
    // whatever their order in the queue.
    if (press && c.at >= 0) pressTime_ = std::max(pressTime_, c.at);
    Apply(c);
  }
  // What waited stands ahead of anything queued from now on, so a delayed release still comes
  // before a later press of the same button.
  queue_ = std::move(later);
}

}  // namespace bb::platform
