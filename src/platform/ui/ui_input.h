#pragma once
// Routes the pointer (mouse and touches), the keys and gamepads to the UI:
// pressing, clicking and dragging widgets, the hover state, the widget that
// has the focus, and moving the focus with the arrow keys, Tab, the d-pad or
// the left stick. Return, Space or the pad's A use the focused widget; Escape
// or B cancel (close an open drop-down).

#include <map>
#include <vector>

#include "platform/input.h"
#include "platform/ui/widget.h"

namespace bb::platform {

class Dropdown;

class UiInput {
 public:
  UiInput();
  ~UiInput();
  UiInput(const UiInput&) = delete;
  UiInput& operator=(const UiInput&) = delete;
  static UiInput* Current();

  Widget* selected() const { return selected_; }
  void SetSelected(Widget* widget);
  Widget* hovered() const { return hovered_; }
  // Focused first when a navigation key is pressed while nothing has the focus
  // (else the top-left usable widget).
  Widget* firstSelected = nullptr;

  // The topmost screen graphic that catches the pointer at `position`, and the
  // widget it belongs to (none when it is blocked by a plain graphic or unusable).
  Graphic* HitGraphic(Vec2 position) const;
  Widget* HitWidget(Vec2 position) const;
  // The usable widget nearest in a direction from `from`.
  Widget* FindNeighbour(const Widget& from, MoveDirection direction) const;

  // One frame of input; the engine calls it after the input step.
  void Process(const Input& input);

  // Widgets tell it when they go away or open their list.
  void Forget(const Widget* widget);
  void SetOpenDropdown(Dropdown* dropdown) { openDropdown_ = dropdown; }
  Dropdown* openDropdown() const { return openDropdown_; }

  static constexpr float kDragThreshold = 12.0f;  // design pixels before a press becomes a scroll

 private:
  struct Pointer {
    Widget* press = nullptr;   // the widget pressed
    Widget* drag = nullptr;    // the widget following the drag
    Vec2 start, last;
  };
  void PointerDown(int id, Vec2 position);
  void PointerMove(int id, Vec2 position);
  void PointerUp(int id, Vec2 position);
  void Navigate(const Input& input);
  void FocusByKeys(Widget* widget);
  void Move(MoveDirection direction);
  std::vector<Widget*> UsableWidgets() const;

  Widget* selected_ = nullptr;
  Widget* hovered_ = nullptr;
  Dropdown* openDropdown_ = nullptr;
  std::map<int, Pointer> pointers_;  // -1 is the mouse, others are fingers
  std::map<int, bool> stickHeld_;    // pad id: the left stick is out of its dead zone
};

}  // namespace bb::platform
