/*
 * Emit lets the base sprite draw into a private list, takes the first item's rectangle, and sends
 * a backing and then the segments to the real context.
 */
#include "combat/health_strip.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bb {

int HealthStrip::Segments() const {
  if (size.x <= 0 || size.y <= 0 || unit <= 0) return 0;
  // Rounded, not cut: a width of 112.8 at unit 56.4 gives 2, and a sliver still gives 1.
  return std::max(1, static_cast<int>(std::lround(size.x / unit)));
}

void HealthStrip::Emit(const platform::DrawContext& ctx) {
  const int segments = Segments();
  if (segments == 0) return;
  // The bar as a plain sprite would draw it; the strip never turns.
  std::vector<platform::DrawItem> bar;
  platform::DrawContext capture = ctx;
  capture.items = &bar;
  capture.overlay = &bar;
  Sprite::Emit(capture);
  if (bar.empty()) return;
  const platform::Rect r = bar.front().dst;

  platform::DrawItem back = bar.front();
  back.picture.clear();
  back.rotation = 0;
  back.color = Tinted(backing);
  back.dst = {r.x - border, r.y - border, r.w + 2 * border, r.h + 2 * border};
  ctx.Add(back);
  // The gaps come out of the bar's width: 112 wide with gap 6 and two segments gives 53 each, the
  // second starting at 59.
  const float width = (r.w - gap * static_cast<float>(segments - 1)) / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    platform::DrawItem piece = bar.front();
    piece.rotation = 0;
    piece.dst = {r.x + static_cast<float>(i) * (width + gap), r.y, std::max(1.0f, width), r.h};
    ctx.Add(piece);
  }
}

}  // namespace bb
