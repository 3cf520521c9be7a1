/*
 * Works out a run's experience in two steps: a base, taken from the seconds played on a custom
 * song or from the level's reward otherwise, then a factor for Hard or Terror. Replays and Relax
 * runs leave with 0 before either step.
 */
#include "play/experience_reward.h"

#include <cmath>

#include "platform/math.h"

namespace bb {
namespace {

int CeilProduct(int r, float factor) {
  // In float, as the reward table was tuned; saturating, for a reward read from a file.
  const float product = static_cast<float>(r) * factor;
  return platform::SaturatingInt(static_cast<double>(std::ceil(product)));
}

// The bounds are strict, so exactly 300 seconds pays 50 and exactly 30 pays nothing.
int CustomReward(float s) {
  if (s > 300) return 60;
  if (s > 240) return 50;
  if (s > 180) return 40;
  if (s > 120) return 30;
  if (s > 60) return 20;
  if (s > 30) return 10;
  return 0;
}

}  // namespace

int ExperienceReward(const RewardedRun& run) {
  if (run.replay || run.difficulty == Difficulty::Relax) return 0;
  const float s = run.secondsPlayed;
  int r = 0;
  if (run.customMode) {
    r = CustomReward(s);
  } else {
    r = run.levelReward;
    // A lost run of 90 seconds on a reward of 100 keeps 20, which Terror then raises to 30.
    if (!run.victory) {
      if (s > 120) {
        r = CeilProduct(r, 0.4f);
      } else if (s > 60) {
        r = CeilProduct(r, 0.2f);
      } else if (s > 30) {
        r = CeilProduct(r, 0.1f);
      } else {
        r = 0;
      }
    }
  }
  if (run.difficulty == Difficulty::Hard) r = CeilProduct(r, 1.2f);
  if (run.difficulty == Difficulty::Terror) r = CeilProduct(r, 1.5f);
  return r;
}

}  // namespace bb
