#pragma once
// Base of the UI widgets: something the pointer, the keys and a gamepad can
// use. A widget is drawn in colours by state (normal, highlighted, pressed,
// selected, disabled); `usable` switches it off, and so does a UiGroup above it
// with interactable off. UiInput calls the handlers below.

#include "platform/graphic.h"
#include "platform/input.h"

namespace bb::platform {

enum class WidgetState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class MoveDirection { Left, Right, Up, Down };

struct WidgetColors {
  Color normal{1, 1, 1, 1};
  Color highlighted{0.85f, 0.92f, 1, 1};
  Color pressed{0.65f, 0.7f, 0.8f, 1};
  Color selected{0.9f, 0.95f, 1, 1};
  Color disabled{0.55f, 0.55f, 0.55f, 0.6f};
};

class Widget : public Graphic {
 public:
  Widget() { catchesPointer = true; }
  bool usable = true;
  bool navigable = true;  // reached by key and gamepad navigation
  WidgetColors colors;
  Color accent{0.2f, 0.6f, 1, 1};  // fills, check marks, highlights
  Color textColor{1, 1, 1, 1};

  // Usable, active, enabled, and no group above forbids it.
  bool IsUsable() const;
  WidgetState state() const;
  bool hovered() const { return hovered_; }
  bool pressed() const { return pressed_; }
  bool selected() const;
  // `color` tinted by the state's colour and the groups' alpha.
  Color StateColor() const;

  // ---- handlers
  virtual void OnPointerDown(Vec2 position) { (void)position; }
  // `inside`: released over this widget (a click).
  virtual void OnPointerUp(Vec2 position, bool inside) { (void)position, (void)inside; }
  // Widgets that follow a drag (sliders, scroll views) get OnDrag instead of
  // losing the press when the pointer moves.
  virtual bool WantsDrag() const { return false; }
  virtual void OnDrag(Vec2 position, Vec2 delta) { (void)position, (void)delta; }
  virtual void OnEndDrag(Vec2 position) { (void)position; }
  virtual void OnScroll(float lines) { (void)lines; }
  virtual void OnSubmit() {}
  virtual bool OnCancel() { return false; }
  // True when the widget used the move itself (a slider's left/right).
  virtual bool OnMove(MoveDirection direction) {
    (void)direction;
    return false;
  }
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  // While true the widget gets every key and typed text (an input field being edited).
  virtual bool CapturesKeys() const { return false; }
  virtual void OnKeys(const Input& input) { (void)input; }

 protected:
  void OnDisable() override;
  // Background quad in the state colour (the widget's picture or a plain colour).
  void EmitBackground(const DrawContext& ctx, const Rect& r) const;
  void EmitText(const DrawContext& ctx, const Rect& r, const std::string& text, const TextStyle& style,
                Color c) const;

 private:
  friend class UiInput;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace bb::platform
