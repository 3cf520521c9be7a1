#pragma once
// A window onto a larger content object: dragged (or scrolled with the wheel)
// horizontally and / or vertically, showing its children only inside its rect.
// Elastic: the content can be pulled past its ends and springs back when let
// go; Clamped: it stops at the ends. The position is also settable as 0..1
// (horizontal 0 = left end, vertical 1 = top end).

#include "platform/ui/widget.h"

namespace bb::platform {

enum class ScrollMovement { Elastic, Clamped, Unrestricted };

class ScrollView : public Widget {
 public:
  ScrollView() {
    color = {0.1f, 0.11f, 0.15f, 0.9f};
    navigable = false;
  }
  GameObject* content = nullptr;  // a child; its position is set by the view
  Vec2 contentSize{0, 0};         // design pixels
  bool horizontal = false, vertical = true;
  ScrollMovement movement = ScrollMovement::Elastic;
  float elasticity = 0.1f;         // seconds to settle back (roughly)
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 60;     // design pixels per wheel line

  // Content offset from its rest place: x in [-(contentW - viewW), 0], y in [-(contentH - viewH), 0] (negative y moves it up).
  Vec2 offset() const { return offset_; }
  Vec2 velocity() const { return velocity_; }
  bool dragging() const { return dragging_; }
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float t);
  void SetVerticalNormalizedPosition(float t);
  // The range offsets may take (their minimum; the maximum is 0).
  Vec2 MinOffset() const;
  // Scrolls the least distance that shows `r` (screen pixels) whole, as far as
  // the content allows; the focus moving to a row of the list does this.
  void ScrollIntoView(const Rect& r);

  bool WantsDrag() const override { return true; }
  bool clipsChildren() const override { return true; }
  void OnPointerDown(Vec2 position) override;
  void OnDrag(Vec2 position, Vec2 delta) override;
  void OnEndDrag(Vec2 position) override;
  void OnScroll(float lines) override;
  void Emit(const DrawContext& ctx) override;
  // Inertia and the spring back, for `dt` seconds (Update calls it with the
  // unscaled frame time: the UI moves while the game is paused).
  void Advance(float dt);

 protected:
  void Update() override;

 private:
  void Place();
  float Overshoot(float v, float min) const;  // how far v lies outside [min, 0]
  Vec2 offset_, velocity_;
  Vec2 dragStartOffset_, dragStart_, lastDragPos_;
  bool dragging_ = false;
  float sinceDrag_ = 0;
};

}  // namespace bb::platform
