#pragma once
// An enemy's health as a strip of segments on a dark backing: the enemy sizes
// and tints it as a plain bar (its width one unit per health point), and it is
// drawn cut into one segment per unit, so two points read as two at a glance
// over light and dark scenery alike.

#include "platform/sprite.h"

namespace bb {

class HealthStrip : public platform::Sprite {
 public:
  // Width of one health point, in the sprite's own units.
  float unit = 56.4f;
  // Around the segments and between them, in design pixels.
  float border = 5;
  float gap = 6;
  platform::Color backing{0.06f, 0.04f, 0.09f, 0.9f};

  // Segments for the current width: one per unit, at least one while the bar has any width.
  int Segments() const;
  void Emit(const platform::DrawContext& ctx) override;
};

}  // namespace bb
