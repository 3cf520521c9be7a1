/*
 * Maps pointer positions and left / right steps to a value, and draws the track, the filled part
 * and the handle from it. Pointer input goes through ValueAt and key input through OnMove; both
 * end in SetValue, which fits the value and reports only real changes.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace bb::platform {

// The bounds are sorted first, so a slider whose minValue is above its maxValue still clamps
// properly.
float Slider::Fit(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  return maxValue == minValue ? 0.0f : Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetValue(float v) {
  v = Fit(v);
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke(v);
}

void Slider::SetValueSilently(float v) { value_ = Fit(v); }

float Slider::ValueAt(Vec2 position) const {
  const Rect r = ScreenRect();
  const float knob = r.h;  // the handle stays inside the track
  // The handle's centre travels from half a knob inside the left end to half a knob inside the
  // right: on a 200 by 20 slider, x = 10 gives 0 and x = 190 gives 1.
  const float t = r.w > knob ? Clamp01((position.x - r.x - knob * 0.5f) / (r.w - knob)) : 0.0f;
  return minValue + (maxValue - minValue) * t;
}

void Slider::OnPointerDown(Vec2 position) {
  if (IsUsable()) SetValue(ValueAt(position));
}

void Slider::OnDrag(Vec2 position, Vec2) {
  if (IsUsable()) SetValue(ValueAt(position));
}

bool Slider::OnMove(MoveDirection direction) {
  if (direction != MoveDirection::Left && direction != MoveDirection::Right) return false;
  float step = (maxValue - minValue) * keyStep;
  // Range 0 to 3 with keyStep 0.1 gives 0.3, which rounds to 0 and is raised to 1; copysign keeps
  // the direction of a reversed range.
  if (wholeNumbers) step = std::copysign(std::max(1.0f, std::round(std::fabs(step))), step);
  SetValue(value_ + (direction == MoveDirection::Right ? step : -step));
  // Also true at the ends of the range, so the focus does not jump to a neighbour there.
  return true;
}

void Slider::Emit(const DrawContext& ctx) {
  const Rect r = ScreenRect();
  const float knob = r.h;
  const Rect track{r.x, r.y + r.h * 0.35f, r.w, r.h * 0.3f};
  DrawItem bg;
  bg.dst = track;
  bg.color = Tinted({0.2f, 0.2f, 0.25f, color.a});
  bg.source = this;
  ctx.Add(std::move(bg));
  const float x = r.x + knob * 0.5f + (r.w - knob) * normalizedValue();
  DrawItem fill;
  fill.dst = {track.x, track.y, x - track.x, track.h};
  fill.color = Tinted(accent);
  fill.source = this;
  ctx.Add(std::move(fill));
  EmitBackground(ctx, {x - knob * 0.5f, r.y, knob, knob});
}

}  // namespace bb::platform
