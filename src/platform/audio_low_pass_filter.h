#pragma once
// A low-pass filter on the player of the same object: a second-order
// (12 dB per octave) filter, Butterworth with the default resonance, so the
// cutoff itself is 3 dB down. Cutoff changes glide over a few milliseconds in
// the mix, so sweeping it does not click. The player reads the fields at the
// start of every frame.

#include "platform/game_object.h"

namespace bb::platform {

class AudioLowPassFilter : public Behaviour {
 public:
  float cutoffFrequency = 5000.0f;            // Hz
  float lowpassResonanceQ = 0.70710678f;      // 1/sqrt(2): no peak

  // A trapezoidal state-variable filter: the same response as the bilinear
  // transform of the analogue low-pass pre-warped at the cutoff, but its state
  // stays valid when the coefficients change, so the cutoff can move freely.
  struct Coefficients {
    float a1, a2, a3;
  };
  // The filter at an output rate; the cutoff is kept between 10 Hz and just
  // under half the rate.
  static Coefficients Design(float cutoffHz, float q, int outputRate);
};

}  // namespace bb::platform
