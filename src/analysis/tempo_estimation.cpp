#include "analysis/tempo_estimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "analysis/signal_math.h"
#include "platform/wide_clones.h"

// Eight-float vectors stay within always-inlined helpers of this file.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace bb::analysis {
namespace {

constexpr int kCombFirst = 45;
constexpr int kCombLast = 179;
constexpr int kPhases = 100;
constexpr int kMaxPeriod = 90;
// Zeros after the up-sampled signal, so that side-by-side lags may read past its end.
constexpr int kPadding = 64;

typedef float Float8 __attribute__((vector_size(32)));

typedef int Int8 __attribute__((vector_size(32)));

// Autocorrelation of u (length n, followed by at least 8 x Blocks zeros) for Blocks x 8
// lags from `first` on. Each lag's sum runs over i = 0 ... n - 1 - lag in order; the lags
// are merely computed side by side, and a lag whose range has ended adds nothing more.
// Inlined into each build of Autocorrelate, so it gets that build's registers.
template <int Blocks>
__attribute__((always_inline)) inline void CorrelateLags(const float* u, int n, int first, float* sums) {
  Float8 acc[Blocks] = {};
  const Int8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
  const int lanes = 8 * Blocks;
  const int common = std::max(n - (first + lanes - 1), 0);
  const float* v = u + first;
  for (int i = 0; i < common; ++i) {
    const float ui = u[i];
    const Float8 x = {ui, ui, ui, ui, ui, ui, ui, ui};
#pragma GCC unroll 8
    for (int b = 0; b < Blocks; ++b) {
      Float8 y;
      std::memcpy(&y, v + i + 8 * b, sizeof y);
      acc[b] += x * y;
    }
  }
  for (int i = common; i < n - first; ++i) {
    const float ui = u[i];
    const Float8 x = {ui, ui, ui, ui, ui, ui, ui, ui};
#pragma GCC unroll 8
    for (int b = 0; b < Blocks; ++b) {
      Float8 y;
      std::memcpy(&y, v + i + 8 * b, sizeof y);
      const int left = n - first - i - 8 * b;  // lanes below this still run
      const Int8 live = lane < Int8{left, left, left, left, left, left, left, left};
      acc[b] = live ? acc[b] + x * y : acc[b];
    }
  }
  for (int l = 0; l < lanes; ++l) sums[l] = acc[l / 8][l % 8];
}

BB_WIDE_CLONES void Autocorrelate(const float* u, int n, float* sums, int lags) {
  int first = 0;
  for (; first + 64 <= lags; first += 64) CorrelateLags<8>(u, n, first, sums + first);
  for (; first + 8 <= lags; first += 8) CorrelateLags<1>(u, n, first, sums + first);
  for (; first < lags; ++first) {
    float sum = 0.0f;
    for (int i = 0; i < n - first; ++i) sum += u[i] * u[i + first];
    sums[first] = sum;
  }
}

// The first index in [from, to] with the highest value.
int FirstHighest(const std::vector<float>& values, int from, int to) {
  int best = from;
  for (int i = from + 1; i <= to; ++i) {
    if (values[i] > values[best]) best = i;
  }
  return best;
}

}  // namespace

TempoEstimation::TempoEstimation()
    : upsampled_(kUpsampled + kPadding, 0.0f), correlation_(kLags, 0.0f), comb_(kCombLast + 1, 0.0f), phaseScores_(kPhases, 0.0f) {
  peakLags_.reserve(kLags);
}

void TempoEstimation::Measure() {
  SignalMath::Smooth(snapshot, 4);
  SignalMath::Smooth(snapshot, 4);
  std::fill(snapshot.begin(), snapshot.begin() + 5, 0.0f);
  std::fill(snapshot.end() - 5, snapshot.end(), 0.0f);
  // The last 4 entries are never written: 0.
  SignalMath::Upsample(snapshot, std::span(upsampled_).first(kUpsampled), 4);

  Autocorrelate(upsampled_.data(), kUpsampled, correlation_.data(), kLags);
  for (int o = 0; o < kLags; ++o) correlation_[o] = correlation_[o] / static_cast<float>(kUpsampled - o) * 10.0f;
  bestCorrelationLag_ = FirstHighest(correlation_, 40, 594);
  const float peak = correlation_[bestCorrelationLag_];
  for (float& c : correlation_) c /= peak;

  for (int l = kCombFirst; l <= kCombLast; ++l) {
    float sum = 0.0f;
    int count = 0;
    for (int m = l; m < kLags; m += l, ++count) sum += correlation_[m];
    comb_[l] = sum / static_cast<float>(count);
  }
  bestCombLag_ = FirstHighest(comb_, kCombFirst, kCombLast - 1);
}

void TempoEstimation::Apply(TempoState& state) {
  const auto& corr = correlation_;
  auto& histogram = state.periodHistogram;
  state.bestCorrelationLag = bestCorrelationLag_;

  peakLags_.clear();
  const float threshold = histogram[state.beatPeriod] < 7 ? 0.25f : 0.425f;
  for (int j = 1; j <= 594; ++j) {
    int d = j;
    while (d < kCombFirst) d *= 2;
    while (d > kCombLast) d /= 2;
    const int h = d / 2;
    const int c = comb_[h] > comb_[d] ? h : d;
    if (corr[j] > corr[j + 1] && corr[j] > corr[j - 1] && corr[j] * std::max(comb_[c], 0.0f) > threshold) {
      peakLags_.push_back(j);
    }
  }
  if (peakLags_.empty()) {
    const int b = state.bestCorrelationLag;
    if (corr[b / 2] > 0.75f || (2 * b < kLags && corr[2 * b] > 0.75f)) peakLags_.push_back(b);
  }
  if (peakLags_.empty() && state.beatPeriod <= 5) {
    int l = bestCombLag_;
    while (l < kMaxPeriod) l *= 2;
    while (l > kMaxPeriod) l /= 2;
    peakLags_.push_back(l);
  }
  peakLags_.insert(peakLags_.begin(), 0);

  for (std::size_t i = 1; i < peakLags_.size(); ++i) {
    int d = peakLags_[i] - peakLags_[i - 1];
    if (d <= 3) continue;
    while (d < kCombFirst) d *= 2;
    while (d > kMaxPeriod) d /= 2;
    histogram[d] += 1.0f;
  }
  int period = 1;
  for (int i = 2; i <= kMaxPeriod; ++i) {
    if (histogram[i] > histogram[period]) period = i;
  }
  state.beatPeriod = period;
  if (histogram[period] > 15) {
    for (float& votes : histogram) votes = std::clamp(votes - 7.0f, 0.0f, 7.0f);
  }

  // The beat grid of each phase: the mean of the up-sampled values on it.
  for (int o = 0; o < kPhases; ++o) {
    float sum = 0.0f;
    for (int i = 0; i < kUpsampled - o; i += period) sum += upsampled_[o + i];
    phaseScores_[o] = sum / static_cast<float>((kUpsampled - o) / period);
  }
  int e = 0;
  for (int x = 1; x <= kPhases - 2; ++x) {
    if (phaseScores_[x] > phaseScores_[e] && phaseScores_[x] > phaseScores_[x - 1] &&
        phaseScores_[x] > phaseScores_[x + 1]) {
      e = x;
    }
  }
  // Move the counter half a frame towards the measured phase, the shorter way round.
  const int target = period - (e % period);
  const float error = static_cast<float>(target) - state.phaseAtSnapshot;
  if (std::abs(error) > static_cast<float>(period) * 0.5f) {
    state.beatCounter += error > 0 ? -2.0f : 2.0f;
  } else if (error > 2) {
    state.beatCounter += 2.0f;
  } else if (error < -2) {
    state.beatCounter -= 2.0f;
  }
}

}  // namespace bb::analysis
