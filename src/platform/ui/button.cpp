/*
 * Fires onClick from a pointer release inside or a submit, if usable at that moment, and draws the
 * button.
 */
#include "platform/ui/button.h"

namespace bb::platform {

void Button::OnPointerUp(Vec2, bool inside) {
  if (inside && IsUsable()) onClick.Invoke();
}

void Button::OnSubmit() {
  if (IsUsable()) onClick.Invoke();
}

void Button::Emit(const DrawContext& ctx) {
  const Rect r = ScreenRect();
  EmitBackground(ctx, r);
  EmitText(ctx, r, text, textStyle, textColor);
}

}  // namespace bb::platform
