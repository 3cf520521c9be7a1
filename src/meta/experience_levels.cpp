/*
 * Builds the threshold table once, then finds the first threshold above the total; its index gives
 * the level, its lower neighbour the progress.
 */
#include "meta/experience_levels.h"

#include "progress/experience_store.h"
#include "platform/prefs.h"

namespace bb {

const std::array<int, ExperienceLevels::kLevels>& ExperienceLevels::levelThresholds() {
  static const auto table = [] {
    std::array<int, kLevels> t{};
    t[0] = 50;
    t[1] = 110;  // the first two steps are both 60
    for (int i = 2; i < kLevels; ++i) t[i] = t[i - 1] + 30 * i;
    return t;
  }();
  return table;
}

LevelProgress ExperienceLevels::CalcLevel(int exp) {
  const auto& t = levelThresholds();
  for (int i = 0; i < kLevels; ++i) {
    // A total equal to a threshold has passed it: 110 gives level 3 with 0 of 60.
    if (exp < t[i]) {
      if (i == 0) return {1, exp, 50};
      return {i + 1, exp - t[i - 1], t[i] - t[i - 1]};
    }
  }
  return {};
}

LevelProgress ExperienceLevels::GetCurrentLevel() {
  return CalcLevel(platform::Prefs::GetInt(ExperienceStore::kKey, 0));
}

}  // namespace bb
