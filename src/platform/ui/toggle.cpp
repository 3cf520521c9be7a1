/*
 * Flips a boolean on a click or submit, and draws it as a square box with a caption to its right.
 */
#include "platform/ui/toggle.h"

namespace bb::platform {

void Toggle::SetOn(bool on) {
  if (on == isOn_) return;
  // Stored before the event runs, so a handler that reads isOn() sees the new state.
  isOn_ = on;
  onValueChanged.Invoke(on);
}

void Toggle::SetOnSilently(bool on) { isOn_ = on; }

void Toggle::OnPointerUp(Vec2, bool inside) {
  if (inside && IsUsable()) SetOn(!isOn_);
}

void Toggle::OnSubmit() {
  if (IsUsable()) SetOn(!isOn_);
}

void Toggle::Emit(const DrawContext& ctx) {
  const Rect r = ScreenRect();
  const Rect box{r.x, r.y, r.h, r.h};
  EmitBackground(ctx, box);
  if (isOn_) {
    DrawItem check;
    const float inset = r.h * 0.22f;
    check.dst = {box.x + inset, box.y + inset, box.w - 2 * inset, box.h - 2 * inset};
    check.color = Tinted(accent);
    check.source = this;
    ctx.Add(std::move(check));
  }
  // The caption starts 1.3 heights in: at height 40 that is 52, a gap of 12 after the box.
  EmitText(ctx, {r.x + r.h * 1.3f, r.y, r.w - r.h * 1.3f, r.h}, text, textStyle, textColor);
}

}  // namespace bb::platform
