#pragma once
// A horizontal slider between minValue and maxValue: dragged or clicked with
// the pointer, stepped with left / right while it has the focus.

#include "platform/event.h"
#include "platform/ui/widget.h"

namespace bb::platform {

class Slider : public Widget {
 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  // Keys and the d-pad step by this part of the range (whole numbers by at least 1).
  float keyStep = 0.1f;
  Event<float> onValueChanged;

  float value() const { return value_; }
  float normalizedValue() const;
  void SetValue(float v);          // clamped (and rounded); onValueChanged when it changes
  void SetValueSilently(float v);  // the same without the event

  bool WantsDrag() const override { return true; }
  void OnPointerDown(Vec2 position) override;
  void OnDrag(Vec2 position, Vec2 delta) override;
  bool OnMove(MoveDirection direction) override;
  void Emit(const DrawContext& ctx) override;

 private:
  float Fit(float v) const;
  float ValueAt(Vec2 position) const;
  float value_ = 0;
};

}  // namespace bb::platform
