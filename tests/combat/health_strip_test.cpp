// An enemy's health strip: the enemy sizes it as a plain bar, it is drawn as
// one segment per health point on a dark backing, in the bar's colour.

#include <gtest/gtest.h>

#include <vector>

#include "combat/enemy.h"
#include "combat/health_strip.h"
#include "platform/engine.h"

namespace bb {
namespace {

// Widths are multiples of the strip's own unit, so the expected counts hold whatever its value: 3
// * unit gives three segments and, with the backing, four items.
TEST(HealthStrip, OneSegmentPerHealthPointOnABackingAroundThemAll) {
  platform::Engine engine;
  platform::GameObject* object = engine.CreateObject("bar");
  object->transform().localScale = {1, 0.05f, 1};
  auto& strip = *object->AddComponent<HealthStrip>();
  const float unit = strip.unit;
  const struct {
    float width;
    int segments;
  } cases[] = {{unit, 1}, {2 * unit, 2}, {3 * unit, 3}, {80, 1}, {0, 0}};
  for (const auto& c : cases) {
    strip.size = {c.width, Enemy::kHealthBarHeight};
    strip.color = {1, 0.3f, 0.3f, 1};
    std::vector<platform::DrawItem> items;
    // Both list slots get the same vector, so backing and segments arrive in one list, in the
    // order they were emitted.
    strip.Emit({nullptr, &items, &items, {}});
    EXPECT_EQ(strip.Segments(), c.segments) << c.width;
    // A zero width emits no backing either, and front() below must not run on an empty vector.
    if (c.segments == 0) {
      EXPECT_TRUE(items.empty()) << "a spent bar draws nothing";
      continue;
    }
    ASSERT_EQ(items.size(), static_cast<size_t>(c.segments) + 1) << c.width;
    const platform::Rect back = items.front().dst;
    EXPECT_LT(items.front().color.r, 0.2f) << "the backing is dark";
    // Starting at the backing's left edge makes the first segment prove the left margin; each
    // later one must then begin beyond its neighbour's right edge.
    float lastRight = back.x;
    for (size_t i = 1; i < items.size(); ++i) {
      const platform::Rect r = items[i].dst;
      EXPECT_EQ(items[i].color, strip.color) << "segments keep the bar's colour";
      EXPECT_GT(r.x, lastRight) << "segment " << i << " of " << c.width << " stands apart";
      EXPECT_GT(r.y, back.y);
      EXPECT_LT(r.y + r.h, back.y + back.h);
      lastRight = r.x + r.w;
    }
    EXPECT_LT(lastRight, back.x + back.w);
    EXPECT_NEAR(back.w - 2 * strip.border, c.width, 0.01f) << "as wide as the bar it shows";
  }
}

}  // namespace
}  // namespace bb
