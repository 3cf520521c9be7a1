#pragma once
// The experience a finished run earns. Products are formed in single
// precision and rounded up, as the game has always done: 100 x 1.2 gives 121.

#include "level/difficulty.h"

namespace bb {

// What a finished run earns its experience by.
struct RewardedRun {
  bool victory = false;
  bool replay = false;
  bool customMode = false;
  Difficulty difficulty = Difficulty::Normal;
  float secondsPlayed = 0;
  int levelReward = 0;  // the level's expReward
};

int ExperienceReward(const RewardedRun& run);

}  // namespace bb
