#pragma once
// A blow the fighter took in a recorded run. Whether an enemy reaches the
// fighter before the strike meant for it is decided on frame times a replay's
// frames never repeat, so a replay takes the recorded blows instead.

#include "platform/record.h"

namespace bb {

struct RecordedHit {
  float time = 0;  // song seconds
  bool isLeft = false;
  int damage = 0;
  // The actions recorded before it, so a blow and an action of one frame keep their order.
  int actionsBefore = 0;
  BB_RECORD(RecordedHit, time, isLeft, damage, actionsBefore)
  bool operator==(const RecordedHit&) const = default;
};

}  // namespace bb
