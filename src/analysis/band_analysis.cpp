/*
 * Each accepted frame is reduced to one band sum, and that number drives a chain of steps that
 * update per-frame lists in place. Flux feeds the peak search, the peaks feed the ranking, and the
 * smoothed list feeds the envelope, each step working some frames behind its input.
 * Init(totalFrames) must size the lists first. The Analyze entry points differ in where the sum
 * comes from and meet in AnalyzeMagnitude; frames that fail CanAnalyze are dropped silently.
 */
#include "analysis/band_analysis.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "analysis/signal_math.h"
#include "platform/log.h"

namespace bb::analysis {
namespace {

constexpr int kSmoothWindow = 10;
constexpr int kSmoothPasses = 5;
constexpr float kPeakMultiplier = 1.9f;
constexpr int kPeakWindow = 12;
constexpr int kRankWindow = 50;
constexpr int kEnvelopeDelay = 100;

void Fill(std::vector<float>& list, int count) {
  list.assign(static_cast<std::size_t>(count), 0.0f);
}

}  // namespace

// Members initialise in declaration order, so name_ copies the argument before data_ moves it
// away.
BandAnalysis::BandAnalysis(int start, int end, std::string name)
    : start_(start),
      end_(end),
      name_(name),
      data_(std::move(name), magnitude_, flux_, magnitudeSmooth_, magnitudeAvg_, onsets_) {
  onsetFrames_.reserve(kCapacity);
  onsets_.Reserve(kCapacity);
}

void BandAnalysis::Init(int totalFrames) {
  totalFrames_ = std::max(totalFrames, 0);
  onsetFrames_.clear();
  onsets_.Clear();
  Fill(magnitude_, totalFrames_);
  Fill(magnitudeSmooth_, totalFrames_);
  Fill(flux_, totalFrames_);
  Fill(magnitudeAvg_, totalFrames_);
  previousMinimum_ = currentMinimum_ = previousMaximum_ = currentMaximum_ = 0;
  const int bins = kFftWindowSize / 2;
  // end_ is exclusive: with 1024 bins a range may end at 1024 but must start at 1023 or below.
  valid_ = !(end_ < start_ || start_ < 0 || end_ < 0 || start_ >= bins || end_ > bins);
  if (!valid_) {
    platform::Log::Error("Invalid range for analysis " + name_ +
                         ". Range must be within fftWindowSize and start cannot come after end.");
  }
}

void BandAnalysis::Init(const BandAnalysisData& data) {
  // Copied first: the stored data may view these very lists.
  std::vector<float> magnitude(data.magnitude().begin(), data.magnitude().end());
  std::vector<float> flux(data.flux().begin(), data.flux().end());
  std::vector<float> smooth(data.magnitudeSmooth().begin(), data.magnitudeSmooth().end());
  std::vector<float> average(data.magnitudeAvg().begin(), data.magnitudeAvg().end());
  SortedMap<int, Onset> onsets;
  onsets.Reserve(static_cast<std::size_t>(data.onsets().Count()));
  for (const auto& [frame, onset] : data.onsets()) onsets.Set(frame, onset);

  onsetFrames_.clear();
  // The moves replace the contents, not the vector objects data_ points to, so its views stay
  // valid. totalFrames_ and valid_ keep their earlier values.
  magnitude_ = std::move(magnitude);
  flux_ = std::move(flux);
  magnitudeSmooth_ = std::move(smooth);
  magnitudeAvg_ = std::move(average);
  onsets_.Clear();
  for (const auto& [frame, onset] : onsets) onsets_.Set(frame, onset);
}

bool BandAnalysis::CanAnalyze(std::span<const float> spectrum, int index) const {
  return static_cast<int>(spectrum.size()) >= end_ && CanAnalyze(index);
}

bool BandAnalysis::CanAnalyze(int index) const {
  // The envelope step reads frames 0 ... 2 from the first frame on.
  if (!valid_ || totalFrames_ < 3 || index < 0 || index >= totalFrames_) return false;
  // After Init(data) the lists may hold another song's frame count.
  for (const auto* list : {&magnitude_, &magnitudeSmooth_, &flux_, &magnitudeAvg_}) {
    if (static_cast<int>(list->size()) != totalFrames_) return false;
  }
  return true;
}

void BandAnalysis::Analyze(std::span<const float> spectrum, int index) {
  if (CanAnalyze(spectrum, index)) AnalyzeMagnitude(SignalMath::BandSum(spectrum, start_, end_), index);
}

void BandAnalysis::AnalyzeBands(std::span<BandAnalysis* const> bands, std::span<const float> spectrum, int index) {
  constexpr int kGroup = 4;
  for (std::size_t from = 0; from < bands.size(); from += kGroup) {
    BandAnalysis* group[kGroup] = {};
    int starts[kGroup] = {}, ends[kGroup] = {};
    float sums[kGroup] = {};
    int count = 0;
    for (std::size_t i = from; i < std::min(bands.size(), from + kGroup); ++i) {
      // Accepted bands are packed to the front, so sums[i] always belongs to group[i] even when a
      // band in between is rejected.
      if (!bands[i]->CanAnalyze(spectrum, index)) continue;
      group[count] = bands[i];
      starts[count] = bands[i]->start_;
      ends[count] = bands[i]->end_;
      ++count;
    }
    SignalMath::BandSums(spectrum, std::span(starts, count), std::span(ends, count), std::span(sums, count));
    for (int i = 0; i < count; ++i) group[i]->AnalyzeMagnitude(sums[i], index);
  }
}

void BandAnalysis::AnalyzeSums(std::span<BandAnalysis* const> bands, std::span<const float> sums, int index) {
  for (std::size_t i = 0; i < std::min(bands.size(), sums.size()); ++i) {
    if (bands[i]->CanAnalyze(index)) bands[i]->AnalyzeMagnitude(sums[i], index);
  }
}

// The order matters: smoothing starts from the magnitude just stored, and the peak search needs
// the flux up to frame index - 1. Ranking ends up at frame index - 62, by which time onsets up to
// 55 frames after it are known.
void BandAnalysis::AnalyzeMagnitude(float magnitude, int index) {
  magnitude_[index] = magnitude;
  SmoothStep(index);
  EnvelopeStep(index);
  if (index >= 2) flux_[index] = magnitude_[index] - magnitude_[index - 1];
  PeakStep(index);
  RankStep(index - 12);
}

// Every frame is re-averaged five times, as frames p + 5 ... p + 25 arrive, over the
// current values of frames p - 5 ... p + 4; frame 0 never enters a sum.
void BandAnalysis::SmoothStep(int index) {
  auto& s = magnitudeSmooth_;
  s[index] = magnitude_[index];
  const int half = kSmoothWindow / 2;
  for (int pass = 1; pass <= kSmoothPasses; ++pass) {
    // At index 100 the passes rewrite frames 95, 90, 85, 80 and 75, the first from frames 90 to
    // 99. The divisor stays 10 when the window is cut short, so values near the start come out
    // lower. The upper clamp matters only in songs of fewer than five frames, when p is held at 0.
    const int p = std::max(index - half * pass, 0);
    const int from = std::max(p - half, 1);
    const int to = std::min(p + half - 1, totalFrames_ - 1);
    float sum = 0.0f;
    for (int j = from; j <= to; ++j) sum += s[j];
    s[p] = sum / static_cast<float>(kSmoothWindow);
  }
}

void BandAnalysis::EnvelopeStep(int index) {
  const auto& s = magnitudeSmooth_;
  auto& avg = magnitudeAvg_;
  int& pm = previousMinimum_;
  int& cm = currentMinimum_;
  int& pM = previousMaximum_;
  int& cM = currentMaximum_;
  if (index == totalFrames_ - 1) {
    cm = index;
    cM = index;
  }
  const int i = std::max(index - kEnvelopeDelay, 1);
  if (s[i] < s[i - 1] && s[i] < s[i + 1]) {
    pm = cm;
    cm = i;
  }
  if (s[i] > s[i - 1] && s[i] > s[i + 1]) {
    pM = cM;
    cM = i;
  }
  const auto lower = [&](int x) {
    return s[pm] + (s[cm] - s[pm]) / static_cast<float>(cm - pm) * static_cast<float>(x - pm);
  };
  const auto upper = [&](int x) {
    return s[pM] + (s[cM] - s[pM]) / static_cast<float>(cM - pM) * static_cast<float>(x - pM);
  };
  if (pm != cm && cm < cM) {
    for (int x = pM; x < cm; ++x) avg[x] = (lower(x) + upper(x)) / 2.0f;
    pm = cm;
  }
  if (pM != cM && cM < cm) {
    for (int x = pm; x < cM; ++x) avg[x] = (lower(x) + upper(x)) / 2.0f;
    pM = cM;
  }
}

void BandAnalysis::PeakStep(int index) {
  const int i = std::max(0, index - 7);
  const int half = kPeakWindow / 2;
  const int hi = std::min(totalFrames_ - 1, i + half);
  const int lo = std::max(0, i - half);
  float sum = 0.0f;
  for (int j = lo; j <= hi; ++j) sum += std::abs(flux_[j]);
  // With at least 3 frames, hi - lo is at least 2. Falls in loudness raise the mean too, through
  // abs. A mean of 10 gives a threshold of 19, a mean of 1 is lifted to 3 and a mean of 50 is
  // capped at 70.
  const float mean = sum / static_cast<float>(hi - lo);
  const float threshold = std::clamp(mean * kPeakMultiplier, 3.0f, 70.0f);
  // Frame 0 never passes the first test (flux 0, threshold at least 3), so flux[-1] is never read.
  if (flux_[i] > threshold && flux_[i] > flux_[i + 1] && flux_[i] > flux_[i - 1]) {
    onsets_.Set(i, Onset{i, flux_[i], 0});
    onsetFrames_.push_back(i);
  }
}

void BandAnalysis::RankStep(int index) {
  const int r = std::max(0, index - kRankWindow);
  Onset* onset = onsets_.Find(r);
  if (!onset) return;
  const auto found = std::lower_bound(onsetFrames_.begin(), onsetFrames_.end(), r);
  const int a = static_cast<int>(found - onsetFrames_.begin());
  const int n = static_cast<int>(onsetFrames_.size());
  // The fallback rank is the number of onsets known from this one on, itself included; it stands
  // if no k below qualifies.
  int rank = n - a;
  const int lo = r - 25;
  const int hi = r + 25;
  // k runs downwards, so the nearest qualifying pair of neighbours has the last word: if k = 3 and
  // k = 1 both qualify, the rank becomes 3 and then 5. A pair qualifies when both are weaker than
  // this onset or both lie more than 25 frames away.
  for (int k = 5; k >= 1; --k) {
    if (a - k < 1 || a + k >= n) continue;
    const int prev = onsetFrames_[a - k];
    const int next = onsetFrames_[a + k];
    if (flux_[r] > flux_[prev] && flux_[r] > flux_[next]) rank = 6 - k;
    if (prev < lo && next > hi) rank = 6 - k;
  }
  onset->rank = rank;
}

}  // namespace bb::analysis
