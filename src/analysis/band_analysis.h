#pragma once
// Follows the loudness of one range of the magnitude spectrum through a song,
// frame by frame, and finds its onsets. Everything is computed incrementally:
// flux at once, onsets 7 frames behind, the smoothed magnitude 25, ranks 62 and
// the envelope average about 100 frames behind the analysed frame.
//
// The object is neither copyable nor movable: data() views its own lists.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/band_analysis_data.h"
#include "analysis/onset.h"
#include "analysis/sorted_map.h"

namespace bb::analysis {

class BandAnalysis {
 public:
  static constexpr int kFftWindowSize = 2048;
  static constexpr int kCapacity = 3000;

  // Sums magnitude bins start ... end - 1.
  BandAnalysis(int start, int end, std::string name);
  BandAnalysis(const BandAnalysis&) = delete;
  BandAnalysis& operator=(const BandAnalysis&) = delete;

  // Prepares for a song of totalFrames frames and checks the range; a range outside
  // the spectrum is logged and the analysis stays empty (IsValid() false).
  void Init(int totalFrames);
  // Replaces every result with a stored copy; the onset-frames list stays empty.
  void Init(const BandAnalysisData& data);
  // Processes frame `index` of a magnitude spectrum; frames come in ascending order from 0.
  // Songs of fewer than 3 frames are not analysed (their lists stay 0).
  void Analyze(std::span<const float> spectrum, int index);
  // The same as Analyze on each band in turn, with the band sums added up side by side.
  static void AnalyzeBands(std::span<BandAnalysis* const> bands, std::span<const float> spectrum, int index);
  // The same again from band sums already added up (one per band, as AnalyzeBands
  // would sum them from the spectrum).
  static void AnalyzeSums(std::span<BandAnalysis* const> bands, std::span<const float> sums, int index);
  std::optional<Onset> GetOnset(int index) const { return data_.GetOnset(index); }

  const BandAnalysisData& data() const { return data_; }
  const std::string& name() const { return name_; }
  int start() const { return start_; }
  int end() const { return end_; }
  int totalFrames() const { return totalFrames_; }
  bool IsValid() const { return valid_; }
  // Frames of the onsets detected in this song, ascending (empty after Init(data)).
  std::span<const int> OnsetFrames() const { return onsetFrames_; }

 private:
  bool CanAnalyze(std::span<const float> spectrum, int index) const;
  bool CanAnalyze(int index) const;
  void AnalyzeMagnitude(float magnitude, int index);
  void SmoothStep(int index);
  void EnvelopeStep(int index);
  void PeakStep(int index);
  void RankStep(int index);

  std::vector<int> onsetFrames_;
  SortedMap<int, Onset> onsets_;
  std::vector<float> magnitude_;
  std::vector<float> magnitudeSmooth_;
  std::vector<float> flux_;
  std::vector<float> magnitudeAvg_;
  int previousMinimum_ = 0;
  int currentMinimum_ = 0;
  int previousMaximum_ = 0;
  int currentMaximum_ = 0;
  int start_;
  int end_;
  int totalFrames_ = 0;
  bool valid_ = false;
  std::string name_;
  BandAnalysisData data_;
};

}  // namespace bb::analysis
