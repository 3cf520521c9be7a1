#pragma once
// What one frame shows, in drawing order and in design pixels (1920 x 1080,
// origin top left, y down). Built by Presentation from the scene's graphics;
// the SDL backend draws it, tests read it.

#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace bb::platform {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Space { World, Screen };

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  std::string font;  // a font file; empty: chosen from the text's script
  int fontSize = 36;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wrap = false;  // wrap at the box's width
  Color outlineColor{0, 0, 0, 1};
  int outlineWidth = 0;  // pixels; 0 for none
  bool bold = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct DrawVertex {
  Vec2 position;
  Color color;
  Vec2 uv;
};

struct DrawItem {
  enum class Kind { Quad, Triangles, Text };
  Kind kind = Kind::Quad;
  std::string picture;  // resources path without extension; empty: a plain colour
  Rect dst;             // quad and text box
  Rect uv{0, 0, 1, 1};  // the part of the picture shown (0..1)
  float rotation = 0;   // degrees, clockwise on screen, about the centre of dst
  bool flipX = false, flipY = false;
  Color color;                      // tint and alpha
  std::vector<DrawVertex> vertices;  // Triangles: three per triangle
  std::string text;
  TextStyle style;
  std::optional<Rect> clip;  // drawn only inside
  const void* source = nullptr;  // the component that emitted it (tests)
};

struct DrawList {
  Color clearColor{0, 0, 0, 1};
  std::vector<DrawItem> items;
};

}  // namespace bb::platform
