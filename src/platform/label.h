#pragma once
// Text in a UI rect: font, size, colour, alignment, wrapping and outline. The
// backend keeps the rasterised text, so a label that does not change costs
// only its drawing.

#include "platform/graphic.h"

namespace bb::platform {

class Label : public Graphic {
 public:
  Label() = default;
  explicit Label(std::string t, int fontSize = 36) : text(std::move(t)) { style.fontSize = fontSize; }
  std::string text;  // UTF-8; "\n" breaks lines
  TextStyle style;

  void Emit(const DrawContext& ctx) override;
};

}  // namespace bb::platform
