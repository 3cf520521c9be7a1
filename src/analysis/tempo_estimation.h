#pragma once
// One tempo estimation of the beat tracker. Measure() works on the estimation's own
// copy of the last 310 onset values (smoothing, up-sampling x4, autocorrelation and
// comb scores) and touches nothing else, so it can run on a worker thread. Apply()
// then votes with the result in the shared tempo state and nudges the beat counter.
//
// Periods and phases are counted in ticks, quarter frames of the up-sampled signal.

#include <array>
#include <span>
#include <vector>

namespace bb::analysis {

// The tempo state the estimations share with the feeding thread.
struct TempoState {
  std::array<float, 91> periodHistogram{};  // votes per beat period; only 45 ... 90 receive any
  int beatPeriod = 0;                       // ticks; 0 until the first estimation
  int bestCorrelationLag = 0;
  float phaseAtSnapshot = 0;  // beat counter when the last snapshot was taken
  float beatCounter = 0;      // ticks since the last beat, corrected by the estimations
};

class TempoEstimation {
 public:
  static constexpr int kSignalLength = 310;
  static constexpr int kUpsampled = 4 * kSignalLength;
  static constexpr int kLags = 600;

  TempoEstimation();

  // The values to estimate from, oldest first; filled by the tracker before Measure().
  std::array<float, kSignalLength> snapshot{};

  // Steps that depend only on the snapshot.
  void Measure();
  // Steps that read and write the shared state, with the counter value at snapshot time.
  void Apply(TempoState& state);

  std::span<const float> upsampledSignal() const { return std::span(upsampled_).first(kUpsampled); }
  const std::vector<float>& correlation() const { return correlation_; }
  const std::vector<float>& combScores() const { return comb_; }
  int bestCorrelationLag() const { return bestCorrelationLag_; }
  int bestCombLag() const { return bestCombLag_; }

 private:
  std::vector<float> upsampled_;
  std::vector<float> correlation_;
  std::vector<float> comb_;
  std::vector<float> phaseScores_;
  std::vector<int> peakLags_;
  int bestCorrelationLag_ = 40;
  int bestCombLag_ = 45;
};

}  // namespace bb::analysis
