#include "audio/synth/master_bus.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/synth/synth_math.h"

namespace bb::synth {
namespace {

constexpr std::size_t kLookAhead = 96;       // frames (about 2 ms)
constexpr double kReleaseSeconds = 0.08;

double LoudBlockRms(const std::vector<float>& stereo) {
  const std::size_t frames = stereo.size() / 2;
  const std::size_t block = kSampleRate * 2 / 5;
  std::vector<double> levels;
  for (std::size_t at = 0; at < frames; at += block) {
    const std::size_t end = std::min(frames, at + block);
    double sum = 0.0;
    for (std::size_t i = 2 * at; i < 2 * end; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
    levels.push_back(sum / static_cast<double>(2 * (end - at)));
  }
  if (levels.empty()) return 0.0;
  std::sort(levels.begin(), levels.end());
  const double meanSquare = levels[std::min(levels.size() - 1, levels.size() * 9 / 10)];
  return std::sqrt(meanSquare);  // sqrt is exactly rounded on every IEEE machine
}

double Peak(const std::vector<float>& stereo) {
  float peak = 0.0f;
  for (float s : stereo) peak = std::max(peak, std::fabs(s));
  return peak;
}

}  // namespace

void MasterBus::RemoveDc(std::vector<float>& stereo) {
  // One-pole high-pass at about 7 Hz per channel.
  const float r = 0.999f;
  for (int ch = 0; ch < 2; ++ch) {
    float x1 = 0.0f, y1 = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(ch); i < stereo.size(); i += 2) {
      const float y = stereo[i] - x1 + r * y1;
      x1 = stereo[i];
      y1 = y;
      stereo[i] = y;
    }
  }
}

std::pair<double, double> MasterBus::Limit(std::vector<float>& stereo, double ceiling) {
  const std::size_t frames = stereo.size() / 2;
  if (frames == 0) return {1.0, 0.0};
  // Gain each frame needs on its own.
  std::vector<float> need(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    const float peak = std::max(std::fabs(stereo[2 * f]), std::fabs(stereo[2 * f + 1]));
    need[f] = peak > ceiling ? static_cast<float>(ceiling / peak) : 1.0f;
  }
  // Minimum over the coming look-ahead window, then a slow release; averaging
  // that over the window behind gives a smooth gain that is never above what
  // any frame needs (each frame lies inside every window the average spans).
  std::vector<float> held(frames);
  // Only frames that need a reduction enter the window; an empty window means 1.
  // A ring of frame numbers, increasing minima first; it never holds more than
  // the look-ahead window.
  constexpr std::size_t kRing = 256;
  static_assert(kRing > kLookAhead + 1);
  std::array<std::size_t, kRing> window{};
  std::size_t head = 0, tail = 0;
  std::size_t next = 0;
  const float releaseK = static_cast<float>(SynthMath::DecayFactor(kReleaseSeconds));
  float released = 1.0f;
  for (std::size_t f = 0; f < frames; ++f) {
    const std::size_t last = std::min(frames - 1, f + kLookAhead);
    for (; next <= last; ++next) {
      if (need[next] >= 1.0f) continue;
      while (tail > head && need[window[(tail - 1) % kRing]] >= need[next]) --tail;
      window[tail++ % kRing] = next;
    }
    while (tail > head && window[head % kRing] < f) ++head;
    const float least = tail > head ? need[window[head % kRing]] : 1.0f;
    released = 1.0f - (1.0f - released) * releaseK;
    if (least < released) released = least;
    held[f] = released;
  }
  double sum = 0.0;
  float lowest = 1.0f;
  std::size_t touched = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    sum += held[f];
    if (f > kLookAhead) sum -= held[f - kLookAhead - 1];
    const double count = static_cast<double>(std::min(f + 1, kLookAhead + 1));
    // Frames before the start count as 1 (no reduction yet): pad the average.
    const double gain = (sum + static_cast<double>(kLookAhead + 1) - count) / static_cast<double>(kLookAhead + 1);
    const auto g = static_cast<float>(std::min(gain, static_cast<double>(need[f])));
    lowest = std::min(lowest, g);
    if (g < 0.9999f) ++touched;
    const float c = static_cast<float>(ceiling);
    stereo[2 * f] = std::clamp(stereo[2 * f] * g, -c, c);
    stereo[2 * f + 1] = std::clamp(stereo[2 * f + 1] * g, -c, c);
  }
  return {lowest, static_cast<double>(touched) / static_cast<double>(frames)};
}

MasterReport MasterBus::Process(std::vector<float>& stereo, const MasterSettings& settings) {
  RemoveDc(stereo);
  double gain = 1.0;
  if (settings.normalizeByPeak) {
    const double peak = Peak(stereo);
    if (peak > 0.0) gain = settings.peakLevel / peak;
  } else {
    const double rms = LoudBlockRms(stereo);
    if (rms > 0.0) gain = settings.targetRms / rms;
  }
  const auto g = static_cast<float>(gain);
  for (float& s : stereo) s *= g;
  const auto [lowest, share] = Limit(stereo, settings.ceiling);
  MasterReport report;
  report.gainDb = gain > 0.0 ? 20.0 * std::log10(gain) : -200.0;
  report.maxReductionDb = lowest > 0.0 ? -20.0 * std::log10(lowest) : 200.0;
  report.limitedShare = share;
  return report;
}

}  // namespace bb::synth
