#pragma once
// The on-screen touch controls: six buttons (strike left and right, up and
// down on each side) that turn touches and mouse clicks into the named
// actions the fighter and the tutorial read. The static flags switch the
// controls: CanInput all of them (they hide while it is off), CanLeft `Left`,
// CanRight `Right`, CanUp `UpL` and `UpR`, CanDown `DownL` and `DownR`. An
// action that is switched off reads as not pressed and its button hides.

#include <array>
#include <map>

#include "platform/engine.h"
#include "platform/graphic.h"

namespace bb::platform {

// Numbers fixed: replays and key bindings store them.
enum class TouchAction { UpL = 0, DownL = 1, Left = 2, Right = 3, UpR = 4, DownR = 5 };
inline constexpr int kTouchActionCount = 6;
const char* TouchActionName(TouchAction action);

class TouchUI : public Graphic {
 public:
  static inline TouchUI* Instance = nullptr;
  static inline bool CanInput = true;
  static inline bool CanUp = true;
  static inline bool CanDown = true;
  static inline bool CanLeft = true;
  static inline bool CanRight = true;
  static void ResetFlags() { CanInput = CanUp = CanDown = CanLeft = CanRight = true; }

  TouchUI();
  // Where each button sits (design pixels); a touch that starts inside it
  // holds the action until it ends, wherever it moves.
  std::array<Rect, kTouchActionCount> buttons;

  bool Allowed(TouchAction action) const;
  bool GetActionDown(TouchAction action) const;  // went down this frame
  bool GetAction(TouchAction action) const;      // held
  bool GetActionUp(TouchAction action) const;    // went up this frame
  // The button under a point, if any.
  std::optional<TouchAction> ButtonAt(Vec2 position) const;

  void Emit(const DrawContext& ctx) override;
  // Shown buttons take the pointer, so the UI below them is not pressed too.
  bool HitTest(Vec2 p) const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Read(const Input& input);
  void Press(int pointer, Vec2 position);
  void Release(int pointer);
  struct State {
    int holders = 0;
    bool down = false, up = false;
  };
  std::array<State, kTouchActionCount> state_{};
  std::map<int, TouchAction> contacts_;  // pointer (-1 mouse, else finger) -> action it holds
  ListenerId hook_ = 0;
};

}  // namespace bb::platform
