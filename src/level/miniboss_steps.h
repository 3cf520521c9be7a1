#pragma once
// The phases of one miniboss fight, as its step display shows them and as a
// replay stores them so that the miniboss fights the same way again.

#include <vector>

#include "platform/record.h"

namespace bb {

// Null only pads the step display past the last step.
enum class MinibossStep { None, Jump, Armor, Null };

constexpr auto EnumNames(MinibossStep) {
  return platform::MakeEnumTable<MinibossStep>("MinibossStep", {{MinibossStep::None, "None"},
                                                                {MinibossStep::Jump, "Jump"},
                                                                {MinibossStep::Armor, "Armor"},
                                                                {MinibossStep::Null, "NULL"}});
}

struct MinibossSteps {
  std::vector<MinibossStep> steps;
  BB_RECORD(MinibossSteps, steps)
  bool operator==(const MinibossSteps&) const = default;
};

}  // namespace bb
