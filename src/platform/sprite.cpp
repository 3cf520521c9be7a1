#include "platform/sprite.h"

#include <cmath>

namespace bb::platform {

void Sprite::Emit(const DrawContext& ctx) {
  const Vec3 scale = gameObject().WorldScale();
  const Vec3 p = gameObject().WorldPosition();
  DrawItem d;
  d.picture = picture;
  d.color = Tinted(color);
  d.flipX = flipX != (scale.x < 0);
  d.flipY = flipY != (scale.y < 0);
  d.source = this;
  float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
  Vec2 at{p.x, p.y};
  float px = pivot.x, py = pivot.y;
  if (space == Space::World) {
    const float k = ctx.WorldToDesignScale();
    at = ctx.WorldToDesign(p);
    w *= k;
    h *= k;
    py = 1.0f - py;  // world pivots count from the bottom
    d.rotation = ctx.WorldRotationToScreen(WorldRotation(gameObject()));
  } else {
    d.rotation = WorldRotation(gameObject());
  }
  // SDL-style rotation turns about the rect's centre, so an off-centre pivot
  // moves the centre around the pivot first.
  // A mirrored object mirrors its pivot too, so the picture stays on its joint.
  const float ox = (0.5f - px) * w * (scale.x < 0 ? -1.0f : 1.0f), oy = (0.5f - py) * h * (scale.y < 0 ? -1.0f : 1.0f);
  const float r = d.rotation * 3.14159265358979f / 180.0f;
  const float cx = at.x + ox * std::cos(r) - oy * std::sin(r);
  const float cy = at.y + ox * std::sin(r) + oy * std::cos(r);
  d.dst = {cx - w * 0.5f, cy - h * 0.5f, w, h};
  ctx.Add(std::move(d));
}

}  // namespace bb::platform
