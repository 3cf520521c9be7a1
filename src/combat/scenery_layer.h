#pragma once
// One row of arena scenery: pieces drawn from its templates (three, or more
// where the view is wide against the segment), recycled one segment at a
// time as the fight drifts along x.

#include <string>
#include <vector>

#include "platform/game_object.h"

namespace bb {

// Where the fighter stands against the segment edges: just past the right
// edge, just past the left edge, or well inside a segment.
enum class SegmentCrossing { leftEntered = 0, rightEntered = 1, between = 2 };

struct SceneryRange {
  float min = 0;
  float max = 0;
};

struct SceneryLayer {
  float segmentLength = 1000;
  // The lowest quality level (0..3) that still shows the layer; below it the
  // layer builds no pieces.
  int minQuality = 0;
  SceneryRange firstX;
  SceneryRange gap{1000, 1000};
  SceneryRange y;
  SceneryRange z;
  // The arena is flat: the one rotation a piece has is about z, in degrees.
  SceneryRange rotation;
  // Engine templates of its pieces.
  std::vector<std::string> templates;

  std::vector<platform::GameObject*> pieces;
  std::string lastTemplateName;
  SegmentCrossing crossing = SegmentCrossing::between;
  // Segment edges between the origin and the fighter (negative to the left)
  // that the pieces were moved on for.
  int edgesPassed = 0;
};

}  // namespace bb
