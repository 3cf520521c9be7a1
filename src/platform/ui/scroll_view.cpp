/*
 * Turns drags, wheel steps and normalized positions into one content offset, which Place writes to
 * the content object's local position. OnDrag follows the pointer and estimates a velocity; once
 * the drag has ended, Advance, run from Update, glides on with that velocity and springs an
 * Elastic view back from beyond its ends. The ends are MinOffset and 0 on each axis, and setting a
 * position directly stops the glide on the axis concerned.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace bb::platform {
namespace {

// Past an end, a drag moves the content less and less: it can never go more
// than one view size beyond.
float Rubber(float over, float viewSize) {
  // Without this, a view of zero size and no overshoot would divide 0 by 0.
  if (viewSize <= 0) return 0;
  const float a = std::fabs(over);
  // With a view of 300, an overshoot of 100 becomes 300 * 100 / 400 = 75; copysign keeps the side
  // it lies on.
  return std::copysign(viewSize * a / (a + viewSize), over);
}

}  // namespace

// A view of 300 over content of 1000 gives -700; content that fits gives 0, which leaves the axis
// no range to scroll.
Vec2 ScrollView::MinOffset() const {
  return {std::min(0.0f, rect.w - contentSize.x), std::min(0.0f, rect.h - contentSize.y)};
}

float ScrollView::Overshoot(float v, float min) const {
  if (v > 0) return v;
  if (v < min) return v - min;
  return 0;
}

float ScrollView::horizontalNormalizedPosition() const {
  const float min = MinOffset().x;
  return min >= 0 ? 0.0f : Clamp01(offset_.x / min);
}

float ScrollView::verticalNormalizedPosition() const {
  const float min = MinOffset().y;
  // Flipped against the horizontal one: offset 0 shows the top and reads 1, as does content that
  // fits.
  return min >= 0 ? 1.0f : 1.0f - Clamp01(offset_.y / min);
}

void ScrollView::SetHorizontalNormalizedPosition(float t) {
  offset_.x = MinOffset().x * Clamp01(t);
  velocity_.x = 0;
  Place();
}

void ScrollView::SetVerticalNormalizedPosition(float t) {
  offset_.y = MinOffset().y * (1.0f - Clamp01(t));
  velocity_.y = 0;
  Place();
}

void ScrollView::ScrollIntoView(const Rect& r) {
  const Rect view = ScreenRect();
  const Vec2 min = MinOffset();
  auto axis = [](float lo, float size, float viewLo, float viewSize) {
    if (lo < viewLo) return viewLo - lo;                                       // above / left of the view
    if (lo + size > viewLo + viewSize) return viewLo + viewSize - (lo + size);  // below / right
    return 0.0f;
  };
  if (horizontal) offset_.x = Clamp(offset_.x + axis(r.x, r.w, view.x, view.w), min.x, 0);
  if (vertical) offset_.y = Clamp(offset_.y + axis(r.y, r.h, view.y, view.h), min.y, 0);
  velocity_ = {};
  Place();
}

void ScrollView::Place() {
  if (content) content->transform().localPosition = {rect.x + offset_.x, rect.y + offset_.y, 0};
}

void ScrollView::OnPointerDown(Vec2 position) {
  dragging_ = true;
  dragStart_ = lastDragPos_ = position;
  dragStartOffset_ = offset_;
  velocity_ = {};
  sinceDrag_ = 0;
}

void ScrollView::OnDrag(Vec2 position, Vec2) {
  if (!dragging_) OnPointerDown(position);
  const Vec2 min = MinOffset();
  // Measured from where the drag began, not added to offset_, so an overshoot already damped by
  // Rubber is not damped again with each move.
  Vec2 raw = dragStartOffset_ + (position - dragStart_);
  if (!horizontal) raw.x = offset_.x;
  if (!vertical) raw.y = offset_.y;
  Vec2 next = raw;
  if (movement == ScrollMovement::Clamped) {
    next = {Clamp(raw.x, min.x, 0), Clamp(raw.y, min.y, 0)};
  } else if (movement == ScrollMovement::Elastic) {
    const float ox = Overshoot(raw.x, min.x), oy = Overshoot(raw.y, min.y);
    next = {raw.x - ox + Rubber(ox, rect.w), raw.y - oy + Rubber(oy, rect.h)};
  }
  // Velocity from the latest movement, for the glide after letting go.
  const float dt = std::max(1e-3f, sinceDrag_);
  // The lower bound on dt matters when two moves arrive with no Advance between them, as
  // sinceDrag_ is then still 0.
  const Vec2 v = (next - offset_) * (1.0f / dt);
  // Averaging with the previous value smooths uneven moves: from 0, a move at 800 gives 400.
  velocity_ = velocity_ * 0.5f + v * 0.5f;
  sinceDrag_ = 0;
  offset_ = next;
  lastDragPos_ = position;
  Place();
}

void ScrollView::OnEndDrag(Vec2) {
  dragging_ = false;
  if (!inertia) velocity_ = {};
}

void ScrollView::OnScroll(float lines) {
  const Vec2 min = MinOffset();
  // The wheel scrolls vertically when it can, else horizontally; it never overshoots.
  if (vertical) offset_.y = Clamp(offset_.y + lines * scrollSensitivity, min.y, 0);
  else if (horizontal) offset_.x = Clamp(offset_.x + lines * scrollSensitivity, min.x, 0);
  velocity_ = {};
  Place();
}

void ScrollView::Advance(float dt) {
  if (dragging_) {
    // This is the time the next OnDrag divides by; the content itself stays under the pointer.
    sinceDrag_ += dt;
    return;
  }
  const Vec2 min = MinOffset();
  const float mins[2] = {min.x, min.y};
  float* offs[2] = {&offset_.x, &offset_.y};
  float* vels[2] = {&velocity_.x, &velocity_.y};
  for (int axis = 0; axis < 2; ++axis) {
    float& o = *offs[axis];
    float& v = *vels[axis];
    const float over = Overshoot(o, mins[axis]);
    if (movement == ScrollMovement::Elastic && over != 0) {
      // Spring back towards the end that was passed.
      v = 0;
      const float target = o - over;
      // After `elasticity` seconds e^-3, about 5%, of the overshoot is left: 100 becomes about 5.
      o = target + over * std::exp(-dt * 3.0f / std::max(0.01f, elasticity));
      // The exponential only approaches the end, so the last half pixel is snapped.
      if (std::fabs(o - target) < 0.5f) o = target;
      continue;
    }
    if (v != 0) {
      o += v * dt;
      // Raising the rate to the power dt makes the slowdown independent of the frame rate: two
      // half steps multiply to the same factor as one whole step.
      v *= std::pow(decelerationRate, dt);
      if (std::fabs(v) < 1.0f) v = 0;
    }
    if (movement == ScrollMovement::Clamped) {
      const float c = Clamp(o, mins[axis], 0);
      if (c != o) v = 0;
      o = c;
    }
  }
  Place();
}

void ScrollView::Update() { Advance(Time::unscaledDeltaTime()); }

void ScrollView::Emit(const DrawContext& ctx) { EmitBackground(ctx, ScreenRect()); }

}  // namespace bb::platform
