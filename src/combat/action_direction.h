#pragma once
// The four actions a replay records, and one recorded action with the lane
// positions it met, so that a replay strikes the same enemies again.

#include <optional>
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
  // Whether the judge took the action as on the beat when it was played. The
  // judge works on frame times a replay's frames never repeat exactly (the
  // time since the last action, where the press was stamped), so a replay
  // plays the recorded verdict. Absent in replays saved before it was kept:
  // those judge again.
  std::optional<bool> onBeat;
  // The combo as the action met it. A beat let pass breaks the combo on the
  // same frame times; a replay sets it back before each action, so the action
  // scores with the multiplier it had. Absent in older replays.
  std::optional<int> combo;
  BB_RECORD(RecordedAction, direction, time, snapshot, onBeat, combo)
  bool operator==(const RecordedAction&) const = default;
};

const char* ActionDirectionName(ActionDirection direction);

}  // namespace bb
