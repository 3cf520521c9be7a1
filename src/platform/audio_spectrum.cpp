/*
 * Computes a magnitude spectrum with an in-place radix-2 FFT. Compute checks the sizes, has
 * Prepare rebuild the cached tables if size or window kind changed, then loads, transforms and
 * scales. The tables and work buffer are members, so one object must not run two computations at
 * once.
 */
#include "platform/audio_spectrum.h"

#include <cmath>
#include <numbers>

namespace bb::platform {

namespace {

double WindowValue(FFTWindow kind, size_t i, size_t n) {
  // Runs from 0 to 1 with both ends included, so n must be at least 2; Compute ensures it.
  const double x = static_cast<double>(i) / static_cast<double>(n - 1);
  const double t = 2.0 * std::numbers::pi * x;
  switch (kind) {
    case FFTWindow::Rectangular: return 1.0;
    case FFTWindow::Triangle: return 1.0 - std::abs(2.0 * x - 1.0);
    case FFTWindow::Hamming: return 0.54 - 0.46 * std::cos(t);
    case FFTWindow::Hanning: return 0.5 - 0.5 * std::cos(t);
    case FFTWindow::Blackman: return 0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t);
    case FFTWindow::BlackmanHarris:
      return 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
  }
  return 1.0;
}

}  // namespace

void AudioSpectrum::Prepare(size_t n, FFTWindow window) {
  if (twiddles_.size() != n / 2) {
    twiddles_.resize(n / 2);
    for (size_t k = 0; k < n / 2; ++k)
      twiddles_[k] = std::polar(1.0f, static_cast<float>(-2.0 * std::numbers::pi * static_cast<double>(k) / n));
    // Emptying the window forces the rebuild below for the new size.
    window_.clear();
  }
  if (window_.size() != n || windowKind_ != window) {
    window_.resize(n);
    for (size_t i = 0; i < n; ++i) window_[i] = static_cast<float>(WindowValue(window, i, n));
    windowKind_ = window;
  }
  buffer_.resize(n);
}

void AudioSpectrum::Compute(std::span<const float> input, FFTWindow window, std::span<float> out) {
  const size_t n = input.size();
  // Unsuitable sizes return with out left untouched.
  if (n < 2 || (n & (n - 1)) != 0 || out.size() * 2 != n) return;
  Prepare(n, window);
  // Bit-reversed load, then iterative radix-2 butterflies.
  size_t bits = 0;
  while ((size_t{1} << bits) < n) ++bits;
  for (size_t i = 0; i < n; ++i) {
    size_t r = 0;
    // Reverses the index bits: with n = 8, index 1 (001) goes to 4 (100).
    for (size_t b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    buffer_[r] = {input[i] * window_[i], 0.0f};
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    // The table is made for length n, so shorter stages skip through it: n = 8 and len = 4 use
    // every second entry.
    const size_t half = len / 2, stride = n / len;
    for (size_t start = 0; start < n; start += len) {
      for (size_t k = 0; k < half; ++k) {
        const auto t = twiddles_[k * stride] * buffer_[start + k + half];
        buffer_[start + k + half] = buffer_[start + k] - t;
        buffer_[start + k] += t;
      }
    }
  }
  const float scale = 1.0f / static_cast<float>(n);
  // Only the lower half is written; for real input the upper half mirrors it.
  for (size_t k = 0; k < out.size(); ++k) out[k] = std::abs(buffer_[k]) * scale;
}

}  // namespace bb::platform
