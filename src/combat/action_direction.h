#pragma once
// The four actions a replay records, and one recorded action with the lane
// positions it met, so that a replay strikes the same enemies again.

#include <string>
#include <vector>

#include "level/position_stamp.h"
#include "platform/record.h"

namespace bb {

// Numbers fixed: replay files store them.
enum class ActionDirection { Up = 0, Down = 1, Left = 2, Right = 3 };
BB_ENUM(ActionDirection, Up, Down, Left, Right)

struct ActionSnapshot {
  float playerX = 0;
  std::vector<PositionStamp> positions;
  BB_RECORD(ActionSnapshot, playerX, positions)
  bool operator==(const ActionSnapshot&) const = default;
};

struct RecordedAction {
  ActionDirection direction = ActionDirection::Up;
  float time = 0;  // song seconds
  ActionSnapshot snapshot;
  BB_RECORD(RecordedAction, direction, time, snapshot)
  bool operator==(const RecordedAction&) const = default;
};

const char* ActionDirectionName(ActionDirection direction);

}  // namespace bb
