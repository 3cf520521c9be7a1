/*
 * Sorts press offsets into early, on beat and late, and keeps running sums instead of the presses
 * themselves. The mean and spread are worked out from those sums when asked for, and ToJson writes
 * both beside the counts.
 */
#include "play/timing_stats.h"

#include <cmath>
#include <cstdio>

namespace bb {

// Both limits are inclusive: exactly 50 ms either way is still on the beat.
PressTiming TimingStats::Classify(double offsetSeconds) {
  if (offsetSeconds < -kOnBeatSeconds) return PressTiming::Early;
  if (offsetSeconds > kOnBeatSeconds) return PressTiming::Late;
  return PressTiming::OnBeat;
}

std::string TimingStats::Describe(double offsetSeconds) {
  // Rounded for display only. The class comes from the unrounded offset, so 50.4 ms reads "Late 50
  // ms".
  const long ms = std::lround(offsetSeconds * 1000.0);
  switch (Classify(offsetSeconds)) {
    case PressTiming::Early:
      return "Early " + std::to_string(-ms) + " ms";
    case PressTiming::Late:
      return "Late " + std::to_string(ms) + " ms";
    case PressTiming::OnBeat:
      break;
  }
  // A negative number brings its own sign, so only the plus is added; zero has none.
  return std::string("On beat ") + (ms > 0 ? "+" : "") + std::to_string(ms) + " ms";
}

void TimingStats::Add(double offsetSeconds) {
  ++presses_;
  switch (Classify(offsetSeconds)) {
    case PressTiming::Early:
      ++early_;
      break;
    case PressTiming::Late:
      ++late_;
      break;
    case PressTiming::OnBeat:
      ++onBeat_;
      break;
  }
  const double ms = offsetSeconds * 1000.0;
  sum_ += ms;
  sumSquares_ += ms * ms;
}

double TimingStats::meanMs() const { return presses_ > 0 ? sum_ / presses_ : 0.0; }

double TimingStats::spreadMs() const {
  if (presses_ < 2) return 0.0;
  const double mean = meanMs();
  // Sample variance from the sums. Offsets of 10 and 30 ms give a sum of 40, squares of 1000 and a
  // mean of 20: (1000 - 2 * 400) / 1 = 200, a spread of about 14.1 ms.
  const double variance = (sumSquares_ - presses_ * mean * mean) / (presses_ - 1);
  // With nearly equal offsets, rounding can push the variance slightly below zero, where sqrt
  // would give NaN.
  return variance > 0 ? std::sqrt(variance) : 0.0;
}

std::string TimingStats::ToJson() const {
  char text[160];
  std::snprintf(text, sizeof text, "{\"meanMs\": %.1f, \"spreadMs\": %.1f, \"early\": %d, \"late\": %d, \"onBeat\": %d}",
                meanMs(), spreadMs(), early_, late_, onBeat_);
  return text;
}

}  // namespace bb
