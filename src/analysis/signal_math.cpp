#include "analysis/signal_math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/wide_clones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bb::analysis {
namespace {

struct Scratch {
  std::vector<float> magnitude;
  std::vector<float> upsampled;
  std::vector<float> mono;
};

Scratch& Shared() {
  static Scratch scratch;
  return scratch;
}

// Kept while the requested length stays the same, replaced when it changes.
std::vector<float>& Sized(std::vector<float>& scratch, std::size_t length) {
  if (scratch.size() != length) scratch = std::vector<float>(length);
  return scratch;
}

void Norms(const float* spectrum, float* out, int count) {
  int i = 0;
#if defined(__SSE2__)
  // Four bins at a time; sqrt is correctly rounded either way, so the values are the same.
  for (; i + 4 <= count; i += 4) {
    const __m128 a = _mm_loadu_ps(spectrum + 2 * i + 2);
    const __m128 b = _mm_loadu_ps(spectrum + 2 * i + 6);
    const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    _mm_storeu_ps(out + i, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im))));
  }
#endif
  for (; i < count; ++i) {
    const float re = spectrum[2 * i + 2];
    const float im = spectrum[2 * i + 3];
    out[i] = std::sqrt(re * re + im * im);
  }
}

typedef float Float8 __attribute__((vector_size(32)));

// Eight outputs at a time, each (0 + left + right) / 2 * 1.4 as in the general loop
// (halving is exact, so a product by 0.5 gives the quotient to the last bit).
BB_WIDE_CLONES void MixStereo(const float* samples, float* mono, std::size_t length) {
  const Float8 zero = {0, 0, 0, 0, 0, 0, 0, 0};
  const Float8 half = zero + 0.5f;
  const Float8 gain = zero + 1.4f;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    Float8 a, b;
    std::memcpy(&a, samples + 2 * i, sizeof a);
    std::memcpy(&b, samples + 2 * i + 8, sizeof b);
    const Float8 left = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    const Float8 right = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
    const Float8 out = (zero + left + right) * half * gain;
    std::memcpy(mono + i, &out, sizeof out);
  }
  for (; i < length; ++i) mono[i] = (0.0f + samples[2 * i] + samples[2 * i + 1]) / 2.0f * 1.4f;
}

}  // namespace

FastFourier& SignalMath::Fourier() {
  static FastFourier fourier;
  return fourier;
}

void SignalMath::RealFFT(std::span<float> samples) { Fourier().RealFFT(samples, true); }

void SignalMath::Magnitude(std::span<const float> spectrum, std::span<float> spectrumMagnitude) {
  if (spectrumMagnitude.size() != spectrum.size() / 2) {
    throw std::invalid_argument("SpectrumMagnitude length has to be half of spectrum length.");
  }
  const int length = static_cast<int>(spectrumMagnitude.size());
  // Below two outputs there is no room for the mean and Nyquist terms.
  if (length < 2) return;
  Norms(spectrum.data(), spectrumMagnitude.data(), length - 2);
  spectrumMagnitude[length - 2] = spectrum[0];
  spectrumMagnitude[length - 1] = spectrum[1];
}

const std::vector<float>& SignalMath::Magnitude(std::span<const float> spectrum) {
  auto& out = Sized(Shared().magnitude, spectrum.size() / 2);
  Magnitude(spectrum, out);
  return out;
}

void SignalMath::MonoMix(std::span<const float> samples, std::span<float> mono, int channels) {
  if (mono.empty()) {
    if (samples.empty()) return;
    throw std::invalid_argument("Sample length is not a multiple of mono length.");
  }
  if (channels == 0) channels = static_cast<int>(samples.size() / mono.size());
  if (samples.size() % mono.size() != 0) {
    throw std::invalid_argument("Sample length is not a multiple of mono length.");
  }
  if (channels <= 0 || samples.size() != static_cast<std::size_t>(channels) * mono.size()) {
    throw std::invalid_argument("Mono length does not match samples length for " + std::to_string(channels) +
                                " channels");
  }
  const float count = static_cast<float>(channels);
  const std::size_t length = mono.size();
  if (channels == 2) {
    MixStereo(samples.data(), mono.data(), length);
    return;
  }
  for (std::size_t i = 0; i < length; ++i) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += samples[i * channels + c];
    mono[i] = sum / count * 1.4f;
  }
}

const std::vector<float>& SignalMath::MonoMix(std::span<const float> samples, int channels) {
  if (channels <= 0) {
    throw std::invalid_argument("Mono length does not match samples length for " + std::to_string(channels) +
                                " channels");
  }
  auto& out = Sized(Shared().mono, samples.size() / static_cast<std::size_t>(channels));
  MonoMix(samples, out, channels);
  return out;
}

float SignalMath::BandSum(std::span<const float> input, int start, int end) {
  start = std::max(start, 0);
  end = std::min(end, static_cast<int>(input.size()));
  float sum = 0.0f;
  for (int i = start; i < end; ++i) sum += input[i];
  return sum;
}

namespace {

// Adds values t ... until - 1 of `Active` runs to their sums, one add per run and step;
// the sums live in separate variables so that the additions can overlap.
template <int Active>
void SumRuns(const float* const* runs, float* sums, int& t, int until) {
  float a0 = sums[0];
  float a1 = Active > 1 ? sums[1] : 0.0f;
  float a2 = Active > 2 ? sums[2] : 0.0f;
  float a3 = Active > 3 ? sums[3] : 0.0f;
  const float* r0 = runs[0];
  const float* r1 = Active > 1 ? runs[1] : runs[0];
  const float* r2 = Active > 2 ? runs[2] : runs[0];
  const float* r3 = Active > 3 ? runs[3] : runs[0];
  for (; t < until; ++t) {
    a0 += r0[t];
    if constexpr (Active > 1) a1 += r1[t];
    if constexpr (Active > 2) a2 += r2[t];
    if constexpr (Active > 3) a3 += r3[t];
  }
  sums[0] = a0;
  if constexpr (Active > 1) sums[1] = a1;
  if constexpr (Active > 2) sums[2] = a2;
  if constexpr (Active > 3) sums[3] = a3;
}

// Up to four sums over runs of values, in lock step while they last: the shortest run
// ends first, then the next, and so on. Each run is added up in its own order from 0.
void InterleavedSums(const float* const* runs, const int* lengths, float* sums, int count) {
  int order[4] = {0, 1, 2, 3};
  std::sort(order, order + count, [&](int a, int b) { return lengths[a] < lengths[b]; });
  const float* sorted[4] = {};
  int until[4] = {};
  float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < count; ++i) {
    sorted[i] = runs[order[i]];
    until[i] = lengths[order[i]];
  }
  int t = 0;
  for (int first = 0; first < count; ++first) {
    switch (count - first) {
      case 4: SumRuns<4>(sorted + first, acc + first, t, until[first]); break;
      case 3: SumRuns<3>(sorted + first, acc + first, t, until[first]); break;
      case 2: SumRuns<2>(sorted + first, acc + first, t, until[first]); break;
      default: SumRuns<1>(sorted + first, acc + first, t, until[first]); break;
    }
  }
  for (int i = 0; i < count; ++i) sums[order[i]] = acc[i];
}

}  // namespace

void SignalMath::BandSums(std::span<const float> input, std::span<const int> starts, std::span<const int> ends,
                          std::span<float> sums) {
  const std::size_t bands = std::min({starts.size(), ends.size(), sums.size()});
  const int size = static_cast<int>(input.size());
  for (std::size_t group = 0; group < bands; group += 4) {
    const int count = static_cast<int>(std::min<std::size_t>(4, bands - group));
    const float* runs[4] = {};
    int lengths[4] = {};
    for (int i = 0; i < count; ++i) {
      const int start = std::clamp(starts[group + i], 0, size);
      const int end = std::min(ends[group + i], size);
      runs[i] = input.data() + start;
      lengths[i] = std::max(end - start, 0);
    }
    InterleavedSums(runs, lengths, sums.data() + group, count);
  }
}

// Each value becomes the sum of the 2h values at i - h ... i + h - 1 (h = windowSize / 2),
// left out where they fall outside 1 ... length - 1, divided by windowSize. In place, so
// the values left of i are already smoothed; index 0 never contributes.
void SignalMath::Smooth(std::span<float> signal, int windowSize) {
  const int length = static_cast<int>(signal.size());
  const int h = windowSize / 2;
  const float divisor = static_cast<float>(windowSize);
  for (int i = 0; i < length; ++i) {
    const int from = std::max(i - h, 1);
    const int to = std::min(i + h - 1, length - 1);
    float sum = 0.0f;
    for (int j = from; j <= to; ++j) sum += signal[j];
    signal[i] = sum / divisor;
  }
}

void SignalMath::Upsample(std::span<const float> signal, std::span<float> upsampledSignal, int multiplier) {
  if (static_cast<long long>(upsampledSignal.size()) !=
      static_cast<long long>(multiplier) * static_cast<long long>(signal.size())) {
    throw std::invalid_argument("UpsampledSignal does not match signal length and multiplier");
  }
  const int length = static_cast<int>(signal.size());
  const float factor = static_cast<float>(multiplier);
  for (int i = 0; i + 1 < length; ++i) {
    const float from = signal[i];
    const float step = signal[i + 1] - from;
    float* out = upsampledSignal.data() + static_cast<std::size_t>(i) * multiplier;
    for (int j = 0; j < multiplier; ++j) out[j] = from + std::clamp(j / factor, 0.0f, 1.0f) * step;
  }
}

const std::vector<float>& SignalMath::Upsample(std::span<const float> signal, int multiplier) {
  if (multiplier < 0) throw std::invalid_argument("UpsampledSignal does not match signal length and multiplier");
  auto& out = Sized(Shared().upsampled, static_cast<std::size_t>(multiplier) * signal.size());
  Upsample(signal, out, multiplier);
  return out;
}

}  // namespace bb::analysis
