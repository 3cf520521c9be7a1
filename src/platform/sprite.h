#pragma once
// A picture (PNG or SVG from the resources) with tint, alpha, size, flips and
// rotation, centred on its pivot at its object's position. World space unless
// told otherwise; its object's rotation and scale apply.

#include "platform/graphic.h"

namespace bb::platform {

class Sprite : public Graphic {
 public:
  Sprite() { space = Space::World; }
  explicit Sprite(std::string picturePath, Vec2 pictureSize = {100, 100}) : Sprite() {
    picture = std::move(picturePath);
    size = pictureSize;
  }
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};  // 0,0 bottom left in world space (top left in screen space)
  bool flipX = false, flipY = false;

  void Emit(const DrawContext& ctx) override;
};

}  // namespace bb::platform
