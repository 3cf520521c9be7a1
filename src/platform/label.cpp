/*
 * Queues one text item with the label's string, tinted fill and outline colours and screen
 * rectangle; empty text queues nothing.
 */
#include "platform/label.h"

namespace bb::platform {

void Label::Emit(const DrawContext& ctx) {
  if (text.empty()) return;
  DrawItem d;
  d.kind = DrawItem::Kind::Text;
  d.dst = ScreenRect();
  d.text = text;
  d.style = style;
  d.color = Tinted(color);
  d.style.outlineColor = Tinted(style.outlineColor);
  d.source = this;
  ctx.Add(std::move(d));
}

}  // namespace bb::platform
