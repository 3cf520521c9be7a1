#pragma once
// Where one enemy stood when the fighter acted: replays put the enemies back
// at these places so that the recorded actions meet the same enemies.

#include <string>

#include "platform/record.h"

namespace bb {

struct PositionStamp {
  std::string id;  // the enemy's replayId
  float x = 0;     // local x under the field root
  BB_RECORD(PositionStamp, id, x)
  bool operator==(const PositionStamp&) const = default;
};

}  // namespace bb
