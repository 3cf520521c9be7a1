/*
 * Turns one band's envelope into a sorted list of change frames and a map from each frame to its
 * signed value. Detect compares the slope at a frame with the slope from the call before, so it
 * has to be fed ascending frames without gaps. It opens and closes rises and falls through rising_
 * and falling_, and hands those that are large enough to Record. The lookups binary search
 * changeFrames_, which therefore has to stay ascending.
 */
#include "analysis/segment_detector.h"

#include <algorithm>
#include <cmath>

namespace bb::analysis {
namespace {

constexpr float kRiseBegins = 0.05f;
constexpr float kRiseEnds = 0.04f;
constexpr float kFallBegins = -0.08f;
constexpr float kFallEnds = -0.04f;

// The frame j in from ... to - 1 where smooth[j + 1] - smooth[j] moves furthest in the
// direction of `sign` (the first of equals), or `from` when it never moves that way.
int SteepestFrame(std::span<const float> smooth, int from, int to, float sign) {
  int frame = from;
  float best = 0.0f;
  for (int j = from; j < to; ++j) {
    const float step = (smooth[j + 1] - smooth[j]) * sign;
    if (step > best) {
      best = step;
      frame = j;
    }
  }
  return frame;
}

float Size(std::span<const float> avg, int start, int end) {
  const float level = avg[end] - avg[start];
  const float duration = static_cast<float>(end - start) * 0.1f;
  return std::sqrt(level * level + duration * duration);
}

}  // namespace

SegmentDetector::SegmentDetector(const BandAnalysisData& analysis) : analysis_(&analysis) {}

void SegmentDetector::Init() {
  previousSlope_ = 0;
  riseStart_ = riseEnd_ = fallStart_ = fallEnd_ = 0;
  rising_ = falling_ = false;
  changes_.Clear();
  changeFrames_.clear();
}

void SegmentDetector::Init(std::span<const int> changeFrames, std::span<const std::pair<int, float>> changes) {
  // The frames must arrive in ascending order, as they are not sorted here.
  changeFrames_.assign(changeFrames.begin(), changeFrames.end());
  changes_.Clear();
  for (const auto& [frame, value] : changes) changes_.Set(frame, value);
}

void SegmentDetector::Detect(int index) {
  const auto avg = analysis_->magnitudeAvg();
  const auto smooth = analysis_->magnitudeSmooth();
  if (index < 0 || index + 1 >= static_cast<int>(avg.size()) || index + 1 >= static_cast<int>(smooth.size())) {
    return;
  }
  const float a = avg[index + 1] - avg[index];
  // The end threshold lies below the start threshold, so a slope wavering between 0.04 and 0.05
  // neither ends an open rise nor starts another.
  if (a >= kRiseBegins && previousSlope_ < kRiseBegins && !rising_) {
    riseStart_ = index;
    rising_ = true;
  }
  if (a <= kFallBegins && previousSlope_ > kFallBegins && !falling_) {
    fallStart_ = index;
    falling_ = true;
  }
  if (a < kRiseEnds && previousSlope_ > kRiseEnds && rising_) {
    riseEnd_ = index;
    rising_ = false;
    const int frame = SteepestFrame(smooth, riseStart_, riseEnd_, 1.0f);
    // A rise cut short by a fall must be larger to count.
    const float limit = a > kFallEnds ? 12.0f : 22.0f;
    if (Size(avg, riseStart_, riseEnd_) > limit) Record(frame, avg[riseEnd_]);
  }
  if (a > kFallEnds && previousSlope_ < kFallEnds && falling_) {
    fallEnd_ = index;
    falling_ = false;
    const int frame = SteepestFrame(smooth, fallStart_, fallEnd_, -1.0f);
    const float limit = a < kRiseEnds ? 15.0f : 22.0f;
    if (Size(avg, fallStart_, fallEnd_) > limit) Record(frame, -avg[fallEnd_]);
  }
  previousSlope_ = a;
}

void SegmentDetector::Record(int frame, float value) {
  if (changes_.Contains(frame)) return;
  changes_.Set(frame, value);
  changeFrames_.insert(std::lower_bound(changeFrames_.begin(), changeFrames_.end(), frame), frame);
}

int SegmentDetector::NextChangeIndex(int index) const {
  if (changeFrames_.empty()) return 0;
  const auto it = std::lower_bound(changeFrames_.begin(), changeFrames_.end(), index);
  return it != changeFrames_.end() ? *it : changeFrames_.back();
}

int SegmentDetector::PrevChangeIndex(int index) const {
  if (changeFrames_.empty()) return 0;
  const auto it = std::lower_bound(changeFrames_.begin(), changeFrames_.end(), index);
  return it == changeFrames_.begin() ? changeFrames_.front() : *(it - 1);
}

// Without changes NextChangeIndex returns 0, which would make frame 0 look like a change, hence
// the test. Past the last change it returns an earlier frame: with changes at 40 and 90, index 100
// gives 90 and is no change.
bool SegmentDetector::IsChange(int index) const { return !changeFrames_.empty() && NextChangeIndex(index) == index; }

float SegmentDetector::ValueAt(int frame) const {
  const float* value = changes_.Find(frame);
  return value ? *value : 0.0f;
}

float SegmentDetector::ChangeValue(int index) const {
  return changeFrames_.empty() ? 0.0f : ValueAt(NextChangeIndex(index));
}

float SegmentDetector::PrevChangeValue(int index) const {
  return changeFrames_.empty() ? 0.0f : ValueAt(PrevChangeIndex(index));
}

}  // namespace bb::analysis
