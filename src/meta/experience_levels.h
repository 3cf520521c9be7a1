#pragma once
// Turns an experience total into a player level and the progress within it,
// by a fixed table of 99 cumulative thresholds.

#include <array>

namespace bb {

struct LevelProgress {
  int level = 0;
  int current = 0;
  int next = 0;
  friend bool operator==(const LevelProgress&, const LevelProgress&) = default;
};

class ExperienceLevels {
 public:
  static constexpr int kLevels = 99;
  static const std::array<int, kLevels>& levelThresholds();

  // Totals past the last threshold (145610 and more) give level 0, 0 of 0.
  static LevelProgress CalcLevel(int exp);
  // For the stored total of the ExperienceStore.
  static LevelProgress GetCurrentLevel();
};

}  // namespace bb
