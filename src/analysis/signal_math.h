#pragma once
// Stateless operations on float arrays that the music analysis is built from:
// mix-down of interleaved channels, the real transform of a window and its
// magnitude spectrum, band sums, box smoothing and linear up-sampling.
// Mismatched buffer sizes raise std::invalid_argument.
//
// The shared transform instance and the scratch arrays behind the allocating
// variants are process-wide and not safe for concurrent use; the non-allocating
// Smooth, Upsample and BandSum are (they touch only their arguments).

#include <span>
#include <vector>

#include "analysis/fast_fourier.h"

namespace bb::analysis {

class SignalMath {
 public:
  // The shared transform (A = 0, B = 1).
  static FastFourier& Fourier();

  // Forward real transform of `samples` in place: the packed spectrum scaled by 1/sqrt(N).
  static void RealFFT(std::span<float> samples);

  // Magnitude spectrum of a packed spectrum: element k (k < L - 2) is |X_(k+1)|,
  // element L - 2 the mean term and L - 1 the Nyquist term, L = spectrum length / 2.
  static void Magnitude(std::span<const float> spectrum, std::span<float> spectrumMagnitude);
  static const std::vector<float>& Magnitude(std::span<const float> spectrum);

  // Interleaved samples to one channel: the channel mean times 1.4. channels = 0
  // takes it from the lengths.
  static void MonoMix(std::span<const float> samples, std::span<float> mono, int channels);
  static const std::vector<float>& MonoMix(std::span<const float> samples, int channels);

  // Sum of input[start] ... input[end - 1]; 0 when start >= end.
  static float BandSum(std::span<const float> input, int start, int end);

  // Several band sums at once: sums[b] = BandSum(input, starts[b], ends[b]), each added up in
  // the same order, but the sums interleaved so that they do not wait on one another.
  static void BandSums(std::span<const float> input, std::span<const int> starts, std::span<const int> ends,
                       std::span<float> sums);

  // Box smoothing in place over windowSize / 2 values on either side (see .cpp).
  static void Smooth(std::span<float> signal, int windowSize);

  // Linear interpolation by an integer factor; the last `multiplier` outputs are left as they are.
  static void Upsample(std::span<const float> signal, std::span<float> upsampledSignal, int multiplier);
  static const std::vector<float>& Upsample(std::span<const float> signal, int multiplier);
};

}  // namespace bb::analysis
