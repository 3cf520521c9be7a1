#pragma once
// In-place radix-2 fast Fourier transform over float arrays: complex data
// (interleaved real and imaginary parts) and real input with a packed spectrum.
// Single precision throughout; sines and powers are taken in double precision.
// An instance keeps the twiddle tables of one size and is not thread-safe.

#include <span>
#include <utility>
#include <vector>

namespace bb::analysis {

class FastFourier {
 public:
  // Scaling convention: the forward transform of n complex points is scaled by
  // n^((A - 1) / 2), the inverse by n^(-(A + 1) / 2).
  int A = 0;
  // Sign convention: the forward transform uses the exponent sign +B, the inverse -B.
  int B = 1;

  // Direct transform of data.size() / 2 complex points; twiddles computed stage by stage.
  void FFT(std::span<float> data, bool forward);
  // The same result from the cosine and sine tables, rebuilt when their size differs.
  void TableFFT(std::span<float> data, bool forward);
  // Forward: data.size() real samples -> packed real spectrum
  // (element 0: X_0, element 1: X_(N/2), then re/im of X_1 ... X_(N/2-1)); inverse: back.
  void RealFFT(std::span<float> data, bool forward);
  // Applies the scaling convention of A for a transform of n complex points.
  void Scale(std::span<float> data, int n, bool forward) const;
  // Builds both twiddle tables for `size` complex points (size - 1 used entries).
  void BuildTables(int size);
  // Permutes the n complex points of data into bit-reversed index order.
  static void BitReverse(std::span<float> data, int n);

  std::span<const float> CosTable() const { return cosTable_; }
  std::span<const float> SinTable() const { return sinTable_; }

 private:
  float ScaleFactor(int n, bool forward, bool& applies) const;
  void TableTransform(std::span<float> data, bool forward, bool hasExtra, float extra);
  void PrepareRealTwiddles(int length, int sign);
  void RealPass(std::span<float> data, float sign) const;

  std::vector<float> cosTable_;
  std::vector<float> sinTable_;
  // Derived from the tables when they are built; they only make the transform faster:
  // the bit-reversal exchanges, and the twiddles laid out as (wr, wr) and (-wi, wi) pairs.
  std::vector<std::pair<int, int>> swaps_;
  std::vector<float> pairCos_;
  std::vector<float> pairSin_;
  // The rotation sequence of the real-transform pass for one length and direction.
  std::vector<float> realCos_;
  std::vector<float> realSin_;
  std::vector<float> realPairSin_;  // (wji, wji) per step
  std::vector<float> realPairCos_;  // (wjr, -wjr) per step
  int realLength_ = -1;
  int realSign_ = 0;
};

}  // namespace bb::analysis
