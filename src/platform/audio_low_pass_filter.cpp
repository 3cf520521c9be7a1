/*
 * Turns a cutoff, a resonance and an output rate into the filter's three mixing coefficients.
 */
#include "platform/audio_low_pass_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bb::platform {

AudioLowPassFilter::Coefficients AudioLowPassFilter::Design(float cutoffHz, float q, int outputRate) {
  const double fs = outputRate;
  // The tangent below grows without bound at half the rate; at 48000 Hz the cutoff stops at 23520.
  const double fc = std::clamp<double>(cutoffHz, 10.0, 0.49 * fs);
  const double g = std::tan(std::numbers::pi * fc / fs);
  const double k = 1.0 / std::max(0.1, static_cast<double>(q));
  const double a1 = 1.0 / (1.0 + g * (g + k));
  const double a2 = g * a1;
  return Coefficients{static_cast<float>(a1), static_cast<float>(a2), static_cast<float>(g * a2)};
}

}  // namespace bb::platform
