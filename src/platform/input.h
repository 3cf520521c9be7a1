#pragma once
// Input by name: keyboard keys, mouse, touches, gamepads and typed text, each
// with went-down / held / went-up per frame. Backends, tests and the autoplay
// player all feed the same queue; queued changes take effect at the input step
// of the next frame (a backend polls its events just before that step, so what
// it polls is seen in the frame it was polled in). Positions are in design pixels (1920 x 1080, origin top
// left, y down), whatever the window's size.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace bb::platform {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// One connected gamepad, with the standard game-controller layout.
struct Gamepad {
  int id = 0;
  std::string name;
  std::unordered_map<std::string, bool> held, down, up;  // by button name
  std::unordered_map<std::string, float> axes;          // by axis name, -1..1 (triggers 0..1)

  bool GetButton(std::string_view b) const;
  bool GetButtonDown(std::string_view b) const;
  bool GetButtonUp(std::string_view b) const;
  float GetAxis(std::string_view a) const;
};

class Input {
 public:
  // ---- keyboard (queried by scripts during a frame)
  bool GetKeyDown(std::string_view key) const;
  bool GetKey(std::string_view key) const;
  bool GetKeyUp(std::string_view key) const;
  // A held key's automatic repeat arrived this frame (text editing uses it).
  bool GetKeyRepeat(std::string_view key) const;
  bool anyKeyDown() const { return anyDown_; }
  // Wall time (MonotonicSeconds) of the latest press of this frame (a key, a
  // pad button, a mouse button or a touch that began), as its event was
  // stamped; below 0 when none was stamped.
  double pressTime() const { return pressTime_; }
  // The keys that went down this frame, in the order they were pressed.
  const std::vector<std::string>& KeysDownThisFrame() const { return downOrder_; }
  // The fixed list of key names ("None", "LeftArrow", "Return", "A", "Alpha1", "F12", ...).
  static const std::vector<std::string>& KeyNames();
  static bool IsKeyName(std::string_view name);

  // ---- mouse (buttons 0 left, 1 right, 2 middle)
  Vec2 mousePosition() const { return mousePosition_; }
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonUp(int button) const;
  float mouseScrollDelta() const { return scroll_; }  // lines this frame, positive away from the user
  bool mousePresent() const { return mouseSeen_; }

  // ---- touches (those that ended are reported once with phase Ended)
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }

  // ---- gamepads, in the order they were connected
  const std::vector<Gamepad>& gamepads() const { return gamepads_; }
  std::vector<std::string> GetJoystickNames() const;
  // Any pad.
  bool GetGamepadButtonDown(std::string_view button) const;
  bool GetGamepadButton(std::string_view button) const;
  static const std::vector<std::string>& GamepadButtonNames();
  static const std::vector<std::string>& GamepadAxisNames();

  // ---- text typed this frame (UTF-8)
  const std::string& textThisFrame() const { return text_; }

  // ---- files dropped onto the window this frame (full paths)
  const std::vector<std::string>& droppedFiles() const { return dropped_; }

  // ---- fed by backends and tests
  // `at`: when the event happened (MonotonicSeconds), when the backend knows.
  void QueueKeyDown(std::string_view key, double at = -1);
  void QueueKeyUp(std::string_view key);
  void QueueKeyRepeat(std::string_view key);
  // Down on the next frame, up on the one after.
  void Tap(std::string_view key);
  void QueueMouseMove(Vec2 position);
  void QueueMouseButton(int button, bool down, Vec2 position, double at = -1);
  void QueueScroll(float lines);
  void QueueTouch(int fingerId, TouchPhase phase, Vec2 position, double at = -1);
  void QueueText(std::string_view utf8);
  void QueueDroppedFile(std::string_view path);
  void QueueGamepadAdded(int id, std::string name);
  void QueueGamepadRemoved(int id);
  void QueueGamepadButton(int id, std::string_view button, bool down, double at = -1);
  void QueueGamepadAxis(int id, std::string_view axis, float value);

  // Called by the engine at the input step.
  void BeginFrame();

 private:
  struct KeyState {
    bool held = false;
    bool down = false;
    bool up = false;
    bool repeat = false;
  };
  enum class Kind { Key, KeyRepeat, MouseMove, MouseButton, Scroll, Touch, Text, Drop, PadAdded, PadRemoved, PadButton, PadAxis };
  struct Change {
    explicit Change(Kind k, std::string n = {}, bool d = false) : kind(k), name(std::move(n)), down(d) {}
    Kind kind = Kind::Key;
    std::string name;  // key, text, pad name, pad button or axis
    bool down = false;
    int delay = 0;     // frames to wait before applying
    int id = 0;        // mouse button, finger or pad
    Vec2 position;
    float value = 0;
    TouchPhase phase = TouchPhase::Began;
    double at = -1;  // when it happened, if stamped
  };
  const KeyState* Find(std::string_view key) const;
  void Apply(const Change& c);
  void ApplyKey(const std::string& key, bool down);
  void ApplyTouch(const Change& c);
  Gamepad* Pad(int id);

  std::unordered_map<std::string, KeyState> keys_;
  std::vector<Change> queue_;
  std::vector<std::string> downOrder_;
  bool anyDown_ = false;
  double pressTime_ = -1;

  Vec2 mousePosition_;
  std::array<KeyState, 3> mouse_{};
  float scroll_ = 0;
  bool mouseSeen_ = false;
  std::vector<Touch> touches_;
  std::vector<Gamepad> gamepads_;
  std::string text_;
  std::vector<std::string> dropped_;
};

}  // namespace bb::platform
