#pragma once
// Finds where a song changes its overall loudness. It follows the slope of the envelope
// average of one band (the "all" band), recognises rises and falls from where the slope
// crosses one threshold to where it settles under another, keeps the changes large in
// level or duration, and records each at the frame where the smoothed magnitude moved
// fastest inside it: the level after a rise, or minus the level after a fall.
//
// When a rise and a fall both fall on one frame, the change recorded first stays.

#include <span>
#include <utility>
#include <vector>

#include "analysis/band_analysis_data.h"
#include "analysis/read_only_map.h"
#include "analysis/sorted_map.h"

namespace bb::analysis {

class SegmentDetector {
 public:
  // `analysis` must outlive the detector.
  explicit SegmentDetector(const BandAnalysisData& analysis);
  SegmentDetector(const SegmentDetector&) = delete;
  SegmentDetector& operator=(const SegmentDetector&) = delete;

  // A new song: no open rise or fall, no changes.
  void Init();
  // A cached song: the stored change frames and changes replace the current ones.
  void Init(std::span<const int> changeFrames, std::span<const std::pair<int, float>> changes);
  // Looks at frame `index` (reads the envelope at index + 1); negative frames are ignored.
  void Detect(int index);

  bool IsChange(int index) const;
  // The change frame at `index`, else the next one, else the last; 0 without changes.
  int NextChangeIndex(int index) const;
  // The last change frame strictly before `index`, else the first; 0 without changes.
  int PrevChangeIndex(int index) const;
  float ChangeValue(int index) const;
  float PrevChangeValue(int index) const;

  std::span<const int> changeFrames() const { return changeFrames_; }
  const ReadOnlyMap<int, float>& changes() const { return changesView_; }

 private:
  void Record(int frame, float value);
  float ValueAt(int frame) const;

  const BandAnalysisData* analysis_;
  float previousSlope_ = 0;
  int riseStart_ = 0;
  int riseEnd_ = 0;
  bool rising_ = false;
  int fallStart_ = 0;
  int fallEnd_ = 0;
  bool falling_ = false;
  SortedMap<int, float> changes_;
  std::vector<int> changeFrames_;
  ReadOnlyMap<int, float> changesView_{changes_};
};

}  // namespace bb::analysis
