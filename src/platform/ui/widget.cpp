/*
 * Turns a widget's flags, the groups above it and the current UiInput's selection into one state,
 * and that state into the colours it draws with. IsUsable feeds state(), which feeds StateColor()
 * and so the background quad; text asks IsUsable directly and is only dimmed. The state is worked
 * out afresh on every call, so a draw sees the flags as they stand.
 */
#include "platform/ui/widget.h"

#include "platform/ui/ui_input.h"

namespace bb::platform {
namespace {

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

bool Widget::IsUsable() const {
  if (!usable || !isActiveAndEnabled()) return false;
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (const auto* g = o->GetComponent<UiGroup>(); g && !g->interactable) return false;
  return true;
}

bool Widget::selected() const {
  const UiInput* ui = UiInput::Current();
  return ui && ui->selected() == this;
}

WidgetState Widget::state() const {
  // The order is the priority: a pressed widget may be hovered and selected too and must still
  // show as pressed, and an unusable one shows as disabled whatever its flags say.
  if (!IsUsable()) return WidgetState::Disabled;
  if (pressed_) return WidgetState::Pressed;
  if (hovered_) return WidgetState::Highlighted;
  if (selected()) return WidgetState::Selected;
  return WidgetState::Normal;
}

Color Widget::StateColor() const {
  Color s = colors.normal;
  switch (state()) {
    case WidgetState::Normal: break;
    case WidgetState::Highlighted: s = colors.highlighted; break;
    case WidgetState::Pressed: s = colors.pressed; break;
    case WidgetState::Selected: s = colors.selected; break;
    case WidgetState::Disabled: s = colors.disabled; break;
  }
  return Tinted(Multiply(color, s));
}

void Widget::OnDisable() {
  // Cleared here, or a widget disabled in mid-press could still show as pressed when it comes
  // back.
  hovered_ = pressed_ = false;
  if (UiInput* ui = UiInput::Current()) ui->Forget(this);
  Graphic::OnDisable();
}

void Widget::EmitBackground(const DrawContext& ctx, const Rect& r) const {
  DrawItem d;
  d.picture = picture;
  d.dst = r;
  d.color = StateColor();
  d.source = this;
  ctx.Add(std::move(d));
}

void Widget::EmitText(const DrawContext& ctx, const Rect& r, const std::string& text, const TextStyle& style,
                      Color c) const {
  if (text.empty()) return;
  DrawItem d;
  d.kind = DrawItem::Kind::Text;
  d.dst = r;
  d.text = text;
  d.style = style;
  d.color = Tinted(IsUsable() ? c : Color{c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a});
  d.style.outlineColor = Tinted(style.outlineColor);
  d.source = this;
  ctx.Add(std::move(d));
}

}  // namespace bb::platform
