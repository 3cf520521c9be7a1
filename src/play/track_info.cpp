/*
 * Reduces the smoothed magnitudes to their average, smallest and largest value in one pass, stores
 * them in the track and logs the average.
 */
#include "play/track_info.h"

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace bb {

void TrackInfo::SetLoudness(std::span<const float> magnitudeSmooth) {
  float sum = 0, smallest = 999999, largest = -999999;
  for (const float v : magnitudeSmooth) {
    sum += v;
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  }
  // The empty case avoids dividing zero by zero.
  avgMagnitude = magnitudeSmooth.empty() ? 0 : sum / static_cast<float>(magnitudeSmooth.size());
  minMagnitude = smallest;
  maxMagnitude = largest;
  platform::Log::Info("-----Avg magnitude: " + std::to_string(avgMagnitude) + " -----");
}

}  // namespace bb
