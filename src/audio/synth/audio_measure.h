#pragma once
// Measurements of rendered audio: levels, DC offset, and how clearly the onset
// flux of the band the game's beat tracker listens to (bins 1..350 of
// 2048-point spectra at 1470-sample hops) pulses at a tempo.

#include <vector>

#include "audio/synth/pcm_buffer.h"

namespace bb::synth {

struct AudioLevels {
  double peakDb = -200.0;  // dBFS of the largest sample
  double rmsDb = -200.0;   // dBFS of the whole clip
  double loudRmsDb = -200.0;  // dBFS of the 90th-percentile 400 ms block
  double dcOffset = 0.0;   // mean sample value, largest of the channels
};

struct PulseEstimate {
  double bpm = 0.0;        // tempo of the strongest comb of the flux autocorrelation
  double strength = 0.0;   // that comb's mean normalised autocorrelation (1 = perfectly periodic)
};

class AudioMeasure {
 public:
  static AudioLevels Levels(const PcmBuffer& pcm);
  // Looks for tempos between 80 and 160 bpm (beat periods of 45..90 quarter
  // frames) over the whole clip.
  static PulseEstimate Pulse(const PcmBuffer& pcm);
  // As the beat tracker listens: every 20 frames the last 310 frames of flux
  // are smoothed, up-sampled four times and autocorrelated, and the window votes
  // for the beat period with the best comb score. `bpm` is the most voted
  // period's tempo, `strength` the share of windows within a quarter frame of it.
  static PulseEstimate WindowedPulse(const PcmBuffer& pcm);
  // Signed change of the band's magnitude sum from frame to frame.
  static std::vector<double> BandFlux(const PcmBuffer& pcm);
};

}  // namespace bb::synth
