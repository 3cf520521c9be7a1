/*
 * Measures a finished clip in two ways: its levels straight from the samples, and its beat from
 * the change in spectral magnitude. Both tempo estimates start from BandFlux, which mixes the
 * channels to mono and runs one FFT per hop, then autocorrelate the flux and score each candidate
 * period by the correlation at its multiples. Pulse judges the whole clip at once, while
 * WindowedPulse lets overlapping windows vote. No state is kept between calls, and a clip too
 * short for a measurement gives the default result.
 */
#include "audio/synth/audio_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

namespace bb::synth {
namespace {

constexpr std::size_t kWindow = 2048;
constexpr std::size_t kHop = 1470;
constexpr std::size_t kBins = 350;

// Silence has no logarithm, so it is pinned to the same -200 that AudioLevels starts with.
double Db(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -200.0; }

// In-place radix-2 transform; the size must be a power of two, as kWindow is.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    // Adds one to j with its bits mirrored, carrying from the top bit down. For n = 8, j runs 4,
    // 2, 6, 1 and so on; the i < j test swaps each pair once, since a second swap would undo the
    // first.
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * 3.14159265358979323846 / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace

AudioLevels AudioMeasure::Levels(const PcmBuffer& pcm) {
  AudioLevels levels;
  if (pcm.samples.empty() || pcm.channels <= 0) return levels;
  double peak = 0.0, sum = 0.0;
  std::vector<double> dc(static_cast<std::size_t>(pcm.channels), 0.0);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double s = pcm.samples[i];
    peak = std::max(peak, std::fabs(s));
    sum += s * s;
    dc[i % dc.size()] += s;
  }
  levels.peakDb = Db(peak);
  levels.rmsDb = Db(std::sqrt(sum / static_cast<double>(pcm.samples.size())));
  const double frames = static_cast<double>(pcm.FrameCount());
  for (double d : dc) levels.dcOffset = std::max(levels.dcOffset, std::fabs(d / frames));

  // Dividing before multiplying by the channels keeps every block on a frame boundary: 44100 Hz
  // stereo gives 17640 frames, or 35280 samples.
  const std::size_t block = static_cast<std::size_t>(pcm.rate) * 2 / 5 * static_cast<std::size_t>(pcm.channels);
  std::vector<double> blocks;
  for (std::size_t at = 0; at < pcm.samples.size(); at += block) {
    const std::size_t end = std::min(pcm.samples.size(), at + block);
    double s2 = 0.0;
    for (std::size_t i = at; i < end; ++i) s2 += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
    // The last block may be shorter, so each is divided by its own length.
    blocks.push_back(s2 / static_cast<double>(end - at));
  }
  std::sort(blocks.begin(), blocks.end());
  // A 10 s clip has 25 blocks and takes index 22, leaving two louder ones above it, so a brief
  // burst does not set the figure.
  levels.loudRmsDb = Db(std::sqrt(blocks[std::min(blocks.size() - 1, blocks.size() * 9 / 10)]));
  return levels;
}

std::vector<double> AudioMeasure::BandFlux(const PcmBuffer& pcm) {
  const std::size_t frames = pcm.FrameCount();
  if (frames < kWindow || pcm.channels <= 0) return {};
  const auto channels = static_cast<std::size_t>(pcm.channels);
  // Band magnitude per hop, then its frame-to-frame change.
  std::vector<double> magnitude;
  std::vector<std::complex<double>> buffer(kWindow);
  for (std::size_t at = 0; at + kWindow <= frames; at += kHop) {
    for (std::size_t i = 0; i < kWindow; ++i) {
      double mono = 0.0;
      for (std::size_t c = 0; c < channels; ++c) mono += pcm.samples[(at + i) * channels + c];
      buffer[i] = mono / static_cast<double>(channels);
    }
    Fft(buffer);
    double sum = 0.0;
    // Starts at bin 1 so that a constant offset adds nothing. At 44100 Hz a bin is about 21.5 Hz
    // wide, and the band ends near 7.5 kHz.
    for (std::size_t k = 1; k <= kBins; ++k) sum += std::abs(buffer[k]) / std::sqrt(static_cast<double>(kWindow));
    magnitude.push_back(sum);
  }
  // Signed, as the beat tracker is fed; frames 0 and 1 stay 0.
  std::vector<double> flux(magnitude.size(), 0.0);
  for (std::size_t i = 2; i < magnitude.size(); ++i) flux[i] = magnitude[i] - magnitude[i - 1];
  return flux;
}

PulseEstimate AudioMeasure::Pulse(const PcmBuffer& pcm) {
  PulseEstimate estimate;
  std::vector<double> flux = BandFlux(pcm);
  if (flux.size() < 64) return estimate;
  // Keeps only the rises, since a falling magnitude marks no onset.
  for (double& f : flux) f = std::max(0.0, f);
  // Up-sample four times so beat periods resolve to a quarter frame.
  std::vector<double> up(flux.size() * 4, 0.0);
  for (std::size_t i = 0; i + 1 < flux.size(); ++i)
    for (std::size_t q = 0; q < 4; ++q) up[4 * i + q] = flux[i] + (flux[i + 1] - flux[i]) * static_cast<double>(q) / 4.0;
  // Without removing the mean, the constant part would correlate equally at every lag and blur the
  // peaks.
  const double mean = std::accumulate(up.begin(), up.end(), 0.0) / static_cast<double>(up.size());
  for (double& v : up) v -= mean;
  constexpr std::size_t kMaxLag = 360;
  std::vector<double> corr(kMaxLag + 1, 0.0);
  for (std::size_t lag = 0; lag <= kMaxLag; ++lag) {
    double s = 0.0;
    for (std::size_t i = 0; i + lag < up.size(); ++i) s += up[i] * up[i + lag];
    // Long lags overlap fewer values, so each sum is divided by its own number of products.
    corr[lag] = s / static_cast<double>(up.size() - lag);
  }
  // A flat flux leaves nothing to correlate and would make the division by corr[0] below
  // meaningless.
  if (corr[0] <= 0.0) return estimate;
  double best = -1e300;
  std::size_t bestLag = 0;
  for (std::size_t lag = 45; lag <= 90; ++lag) {
    double s = 0.0;
    int count = 0;
    // Averages the correlation at the lag's multiples. Lag 45 has 8 of them up to 360 and lag 90
    // has 4, so a plain sum would favour short periods.
    for (std::size_t m = lag; m <= kMaxLag; m += lag, ++count) s += corr[m] / corr[0];
    const double score = s / count;
    if (score > best) {
      best = score;
      bestLag = lag;
    }
  }
  const double frameSeconds = static_cast<double>(kHop) / pcm.rate;
  // Lag 60 is 15 frames; at 44100 Hz that is 15 * 1470 / 44100 = 0.5 s, or 120 bpm.
  estimate.bpm = 60.0 / (static_cast<double>(bestLag) / 4.0 * frameSeconds);
  estimate.strength = best;
  return estimate;
}

}  // namespace bb::synth

namespace bb::synth {

PulseEstimate AudioMeasure::WindowedPulse(const PcmBuffer& pcm) {
  PulseEstimate estimate;
  // Unlike in Pulse, the flux stays signed and neither the mean nor the scale is removed. The
  // scale does not matter here, because scores are compared only within one window.
  const std::vector<double> flux = BandFlux(pcm);
  constexpr std::size_t kSpan = 310, kStep = 20, kUp = kSpan * 4, kLags = 600;
  // Past this test at least one window runs, so the division by windows at the end is never by
  // zero.
  if (flux.size() <= kSpan + kStep) return estimate;
  std::vector<int> votes(91, 0);
  int windows = 0;
  std::vector<double> snap(kSpan), smooth(kSpan), up(kUp), corr(kLags);
  for (std::size_t end = kSpan + kStep; end <= flux.size(); end += kStep) {
    std::copy(flux.begin() + static_cast<std::ptrdiff_t>(end - kSpan), flux.begin() + static_cast<std::ptrdiff_t>(end), snap.begin());
    // Two passes of a four-value box, edges cleared, then up-sampled four times.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t i = 0; i < kSpan; ++i) {
        double sum = 0.0;
        // The box covers i - 2 to i + 1. At the edges it holds fewer values but is still divided
        // by 4, so they fade.
        for (std::size_t j = (i >= 2 ? i - 2 : 0); j <= std::min(kSpan - 1, i + 1); ++j) sum += snap[j];
        smooth[i] = sum / 4.0;
      }
      snap = smooth;
    }
    for (std::size_t i = 0; i < 5; ++i) snap[i] = snap[kSpan - 1 - i] = 0.0;
    std::fill(up.begin(), up.end(), 0.0);
    for (std::size_t i = 0; i + 1 < kSpan; ++i)
      for (std::size_t q = 0; q < 4; ++q) up[4 * i + q] = snap[i] + (snap[i + 1] - snap[i]) * static_cast<double>(q) / 4.0;
    for (std::size_t lag = 0; lag < kLags; ++lag) {
      double sum = 0.0;
      for (std::size_t i = 0; i + lag < kUp; ++i) sum += up[i] * up[i + lag];
      corr[lag] = sum / static_cast<double>(kUp - lag);
    }
    // Comb score of each beat period of 45..90 quarter frames; the window votes
    // for the best one.
    std::size_t best = 45;
    double bestScore = -1e300;
    for (std::size_t lag = 45; lag <= 90; ++lag) {
      double sum = 0.0;
      int count = 0;
      for (std::size_t m = lag; m < kLags; m += lag, ++count) sum += corr[m];
      // Only a strictly higher score wins, so a tie keeps the shorter period.
      if (sum / count > bestScore) {
        bestScore = sum / count;
        best = lag;
      }
    }
    ++votes[best];
    ++windows;
  }
  const auto mode = static_cast<std::size_t>(std::max_element(votes.begin(), votes.end()) - votes.begin());
  // Votes are indexed by lag, and the guards keep to the range 45..90. With 2, 10 and 3 votes at
  // lags 59, 60 and 61 out of 20 windows, the strength is 15 / 20 = 0.75.
  const int near = votes[mode] + (mode > 45 ? votes[mode - 1] : 0) + (mode < 90 ? votes[mode + 1] : 0);
  const double frameSeconds = static_cast<double>(kHop) / pcm.rate;
  estimate.bpm = 60.0 / (static_cast<double>(mode) / 4.0 * frameSeconds);
  estimate.strength = static_cast<double>(near) / windows;
  return estimate;
}

}  // namespace bb::synth
