/*
 * Turns a picture and its fill settings into one draw item. Emit crops the target rect and its uv
 * together for straight fills; a radial fill is a fan of triangles from the centre to points on
 * the rect's edge. An empty fill adds nothing.
 */
#include "platform/image.h"

#include <algorithm>
#include <cmath>

namespace bb::platform {
namespace {

constexpr float kPi = 3.14159265358979f;

// Where the ray from the centre at `angle` (0 = up, clockwise) meets the rect's edge, in 0..1 of the rect.
Vec2 EdgePoint(float angle) {
  const float dx = std::sin(angle), dy = -std::cos(angle);
  // Stretches the direction until its longer component is 0.5, the way from centre to edge. At kPi
  // / 4 both are 0.707, so t is 0.707 and the point is (1, 0), the top right corner.
  const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
  return {0.5f + dx * t, 0.5f + dy * t};
}

}  // namespace

std::vector<DrawVertex> Image::RadialFill(const Rect& r, float amount, bool clockwise, Color color) {
  std::vector<DrawVertex> v;
  amount = Clamp01(amount);
  if (amount <= 0) return v;
  const float end = amount * 2 * kPi;
  // Steps of at most 1/32 turn, plus the corners, so the edge stays on the rect.
  std::vector<float> angles;
  for (int i = 0; i <= 32; ++i) angles.push_back(std::min(end, i * 2 * kPi / 32));
  for (float corner : {kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4})
    if (corner < end) angles.push_back(corner);
  std::sort(angles.begin(), angles.end());
  // Steps past the end were clamped to it, and repeats would give triangles without area. An
  // amount of 0.25 leaves nine angles, hence eight triangles.
  angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
  auto at = [&](Vec2 uv) {
    // Position and uv are mirrored alike, so an anticlockwise fill does not flip the picture.
    const float u = clockwise ? uv.x : 1.0f - uv.x;
    return DrawVertex{{r.x + u * r.w, r.y + uv.y * r.h}, color, {u, uv.y}};
  };
  const DrawVertex centre = at({0.5f, 0.5f});
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    v.push_back(centre);
    v.push_back(at(EdgePoint(angles[i])));
    v.push_back(at(EdgePoint(angles[i + 1])));
  }
  return v;
}

void Image::Emit(const DrawContext& ctx) {
  const Rect r = ScreenRect();
  const Color c = Tinted(color);
  const float fill = Clamp01(fillAmount);
  DrawItem d;
  d.picture = picture;
  d.color = c;
  d.source = this;
  d.dst = r;
  switch (fillMethod) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
      if (fill <= 0) return;
      d.dst.w = r.w * fill;
      d.uv.w = fill;
      // With w 200 and fill 0.25 the item is 50 wide, starts at r.x + 150 and shows the picture
      // from 0.75 on.
      if (!fillFromStart) {
        d.dst.x = r.x + r.w - d.dst.w;
        d.uv.x = 1 - fill;
      }
      break;
    case FillMethod::Vertical:
      if (fill <= 0) return;
      d.dst.h = r.h * fill;
      d.uv.h = fill;
      if (fillFromStart) {
        d.dst.y = r.y + r.h - d.dst.h;
        d.uv.y = 1 - fill;
      }
      break;
    case FillMethod::Radial:
      d.kind = DrawItem::Kind::Triangles;
      d.vertices = RadialFill(r, fill, fillFromStart, c);
      if (d.vertices.empty()) return;
      break;
  }
  ctx.Add(std::move(d));
}

}  // namespace bb::platform
