#pragma once
// A UI picture (or a plain colour) filling its rect, optionally only in part:
// horizontally, vertically or radially by `fillAmount` 0..1.

#include "platform/graphic.h"

namespace bb::platform {

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Graphic {
 public:
  Image() = default;
  explicit Image(std::string picturePath) { picture = std::move(picturePath); }
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  // Horizontal: fills from the left (else the right). Vertical: from the bottom
  // (else the top). Radial: starts at the top and runs clockwise (else anticlockwise).
  bool fillFromStart = true;

  void Emit(const DrawContext& ctx) override;
  // The triangles of a radial fill of `r` (uv 0..1 over r); empty at 0.
  static std::vector<DrawVertex> RadialFill(const Rect& r, float amount, bool clockwise, Color color);
};

}  // namespace bb::platform
