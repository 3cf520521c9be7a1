#pragma once
// The live spectrum of a player: magnitudes of a windowed FFT over the last
// samples played, for the spectrum bars and sway effects of the presentation.

#include <complex>
#include <span>
#include <vector>

namespace bb::platform {

enum class FFTWindow { Rectangular, Triangle, Hamming, Hanning, Blackman, BlackmanHarris };

class AudioSpectrum {
 public:
  // `input` holds 2 x out.size() samples (out.size() a power of two); out[k]
  // = |X_k| / input.size() of the windowed input, so a full-scale sine on a
  // bin reads 0.5 x the window's mean.
  void Compute(std::span<const float> input, FFTWindow window, std::span<float> out);

 private:
  void Prepare(size_t n, FFTWindow window);
  std::vector<std::complex<float>> buffer_;
  std::vector<std::complex<float>> twiddles_;
  std::vector<float> window_;
  FFTWindow windowKind_ = FFTWindow::Rectangular;
};

}  // namespace bb::platform
