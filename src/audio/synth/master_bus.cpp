#include "audio/synth/master_bus.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/synth/synth_math.h"

namespace bb::synth {
namespace {

constexpr std::size_t kLookAhead = 127;      // frames (about 3 ms); L + 1 a power of two
constexpr double kReleaseSeconds = 0.08;

// The 90th-percentile mean square of 400 ms blocks: the level of the song's
// louder parts, whatever its quiet intro and breaks.
double LoudBlockRms(std::vector<double> levels) {
  if (levels.empty()) return 0.0;
  std::sort(levels.begin(), levels.end());
  const double meanSquare = levels[std::min(levels.size() - 1, levels.size() * 9 / 10)];
  return std::sqrt(meanSquare);  // sqrt is exactly rounded on every IEEE machine
}

}  // namespace

MasterBus::Measure MasterBus::RemoveDc(std::vector<float>& stereo, bool loop) {
  // One-pole high-pass at about 7 Hz, both channels in one pass, measuring
  // the result on the way.
  const float r = 0.999f;
  float xl = 0.0f, yl = 0.0f, xr = 0.0f, yr = 0.0f;
  const auto step = [&](std::size_t i) {
    const float l = stereo[i] - xl + r * yl;
    const float rt = stereo[i + 1] - xr + r * yr;
    xl = stereo[i];
    xr = stereo[i + 1];
    yl = l;
    yr = rt;
    return std::pair{l, rt};
  };
  const std::size_t frames = stereo.size() / 2;
  // A loop's filter starts in the state its end leaves, so the seam is smooth.
  if (loop) {
    const std::size_t warm = std::min(frames, static_cast<std::size_t>(kSampleRate));
    for (std::size_t f = frames - warm; f < frames; ++f) step(2 * f);
  }
  Measure measure;
  const std::size_t block = kSampleRate * 2 / 5;
  for (std::size_t at = 0; at < frames; at += block) {
    const std::size_t end = std::min(frames, at + block);
    // Per-block sums in float (exact enough for 17640 frames), two chains.
    float sumL = 0.0f, sumR = 0.0f, peak = 0.0f;
    for (std::size_t f = at; f < end; ++f) {
      const auto [l, rt] = step(2 * f);
      stereo[2 * f] = l;
      stereo[2 * f + 1] = rt;
      sumL += l * l;
      sumR += rt * rt;
      peak = std::max(peak, std::max(std::fabs(l), std::fabs(rt)));
    }
    measure.blockMeanSquares.push_back((static_cast<double>(sumL) + sumR) / static_cast<double>(2 * (end - at)));
    measure.peak = std::max(measure.peak, static_cast<double>(peak));
  }
  return measure;
}

std::pair<double, double> MasterBus::Limit(std::vector<float>& stereo, double ceiling, float preGain) {
  const std::size_t frames = stereo.size() / 2;
  if (frames == 0) return {1.0, 0.0};
  // One streaming pass. need(p): the gain frame p needs on its own. The gain of
  // frame q is the minimum of need over q..q+L (the look-ahead), released
  // slowly, then averaged over the L+1 frames before q: every frame in that
  // average saw frame q inside its window, so the result never exceeds need(q).
  constexpr std::size_t kRing = 256;
  static_assert(kRing > kLookAhead + 1 && ((kLookAhead + 1) & kLookAhead) == 0);
  std::array<float, kRing> need{};
  std::array<std::size_t, kRing> window{};  // frames, increasing need from head
  std::array<float, kLookAhead + 1> held{};  // the last L+1 released gains
  std::size_t head = 0, tail = 0;
  const float releaseK = static_cast<float>(SynthMath::DecayFactor(kReleaseSeconds));
  const auto c = static_cast<float>(ceiling);
  float released = 1.0f;
  // The average starts as if unity gain came before the first frame.
  double sum = static_cast<double>(kLookAhead + 1);
  held.fill(1.0f);
  float lowest = 1.0f;
  std::size_t touched = 0;
  for (std::size_t f = 0; f < frames + kLookAhead; ++f) {
    if (f < frames) {
      stereo[2 * f] *= preGain;
      stereo[2 * f + 1] *= preGain;
      const float peak = std::max(std::fabs(stereo[2 * f]), std::fabs(stereo[2 * f + 1]));
      const float n = peak > c ? c / peak : 1.0f;
      need[f % kRing] = n;
      if (n < 1.0f) {
        while (tail > head && need[window[(tail - 1) % kRing] % kRing] >= n) --tail;
        window[tail++ % kRing] = f;
      }
    }
    if (f < kLookAhead) continue;
    const std::size_t q = f - kLookAhead;
    while (tail > head && window[head % kRing] < q) ++head;
    const float least = tail > head ? need[window[head % kRing] % kRing] : 1.0f;
    released = 1.0f - (1.0f - released) * releaseK;
    if (least < released) released = least;
    const std::size_t slot = q & kLookAhead;
    sum += static_cast<double>(released) - held[slot];
    held[slot] = released;
    const float g = std::min(static_cast<float>(sum / static_cast<double>(kLookAhead + 1)), need[q % kRing]);
    lowest = std::min(lowest, g);
    if (g < 0.9999f) ++touched;
    stereo[2 * q] = std::clamp(stereo[2 * q] * g, -c, c);
    stereo[2 * q + 1] = std::clamp(stereo[2 * q + 1] * g, -c, c);
  }
  return {lowest, static_cast<double>(touched) / static_cast<double>(frames)};
}

MasterReport MasterBus::Process(std::vector<float>& stereo, const MasterSettings& settings) {
  const Measure measure = RemoveDc(stereo, settings.loop);
  double gain = 1.0;
  if (settings.normalizeByPeak) {
    if (measure.peak > 0.0) gain = settings.peakLevel / measure.peak;
  } else {
    const double rms = LoudBlockRms(measure.blockMeanSquares);
    if (rms > 0.0) gain = settings.targetRms / rms;
  }
  const auto [lowest, share] = Limit(stereo, settings.ceiling, static_cast<float>(gain));
  MasterReport report;
  report.gainDb = gain > 0.0 ? 20.0 * std::log10(gain) : -200.0;
  report.maxReductionDb = lowest >= 1.0 ? 0.0 : lowest > 0.0 ? -20.0 * std::log10(lowest) : 200.0;
  report.limitedShare = share;
  return report;
}

}  // namespace bb::synth
