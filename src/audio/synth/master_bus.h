#pragma once
// The last stage of every render: DC removal, loudness normalisation and a
// look-ahead soft limiter that keeps every sample below the ceiling.

#include <utility>
#include <vector>

namespace bb::synth {

struct MasterSettings {
  double ceiling = 0.9660509;   // -0.3 dBFS
  double targetRms = 0.2512;    // -12 dBFS for the louder blocks of a song
  bool normalizeByPeak = false; // short sounds: scale the peak to peakLevel instead
  double peakLevel = 0.891;     // -1 dBFS
  bool loop = false;            // the clip repeats: filters start as its end leaves them
};

// What the master stage did, for the render tool's report.
struct MasterReport {
  double gainDb = 0.0;          // normalisation gain
  double maxReductionDb = 0.0;  // deepest gain reduction of the limiter
  double limitedShare = 0.0;    // share of frames the limiter touched
};

class MasterBus {
 public:
  // Processes interleaved stereo in place.
  static MasterReport Process(std::vector<float>& stereo, const MasterSettings& settings);

  struct Measure {
    double peak = 0.0;
    std::vector<double> blockMeanSquares;  // of 400 ms blocks
  };
  static Measure RemoveDc(std::vector<float>& stereo, bool loop = false);
  // Returns the smallest gain applied and the share of frames below unity gain.
  // `preGain` scales the input first.
  static std::pair<double, double> Limit(std::vector<float>& stereo, double ceiling, float preGain = 1.0f);
};

}  // namespace bb::synth
