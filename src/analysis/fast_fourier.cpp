#include "analysis/fast_fourier.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

namespace bb::analysis {
namespace {

// Four floats: two interleaved complex points.
typedef float Float4 __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

void CheckLength(std::size_t length) {
  if ((length & (length - 1)) != 0) {
    throw std::invalid_argument("data length " + std::to_string(length) + " in FFT is not a power of 2");
  }
}

void Multiply(std::span<float> data, float factor) {
  for (float& x : data) x *= factor;
}

// One butterfly with twiddle (wr, wi) between the points at float offsets k and j.
inline void Butterfly(float* data, int k, int j, float wr, float wi) {
  const float tRe = wr * data[j] - wi * data[j + 1];
  const float tIm = wi * data[j] + wr * data[j + 1];
  data[j] = data[k] - tRe;
  data[j + 1] = data[k + 1] - tIm;
  data[k] += tRe;
  data[k + 1] += tIm;
}

// Visits the exchanges of the bit-reversal permutation of n points, each pair once.
template <typename Exchange>
void ForEachBitReversalPair(int n, Exchange&& exchange) {
  int j = 0;
  for (int i = 0; i < n; ++i) {
    if (j > i) exchange(i, j);
    int m = n >> 1;
    while (m >= 1 && j >= m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
}

void SwapPoints(std::span<float> data, int a, int b) {
  std::swap(data[2 * a], data[2 * b]);
  std::swap(data[2 * a + 1], data[2 * b + 1]);
}

}  // namespace

void FastFourier::BitReverse(std::span<float> data, int n) {
  ForEachBitReversalPair(n, [&](int a, int b) { SwapPoints(data, a, b); });
}

void FastFourier::Scale(std::span<float> data, int n, bool forward) const {
  if (forward) {
    if (A != 1) Multiply(data, static_cast<float>(std::pow(static_cast<double>(n), (A - 1) / 2.0)));
  } else if (A != -1) {
    Multiply(data, static_cast<float>(std::pow(static_cast<double>(n), -(A + 1) / 2.0)));
  }
}

void FastFourier::BuildTables(int size) {
  const auto count = static_cast<std::size_t>(std::max(size, 0));
  cosTable_.assign(count, 0.0f);
  sinTable_.assign(count, 0.0f);
  int entry = 0;
  for (int mmax = 1; mmax < size; mmax *= 2) {
    const double theta = std::numbers::pi / mmax;
    const float wpi = static_cast<float>(std::sin(theta));
    const float half = static_cast<float>(std::sin(theta / 2));
    const float wpr = -2.0f * half * half;
    float wr = 1.0f;
    float wi = 0.0f;
    for (int m = 0; m < mmax; ++m, ++entry) {
      cosTable_[entry] = wr;
      sinTable_[entry] = wi;
      const float wrOld = wr;
      wr = wr + (wpr * wr - wi * wpi);
      wi = wi + (wpr * wi + wrOld * wpi);
    }
  }
  pairCos_.resize(2 * count);
  pairSin_.resize(2 * count);
  for (std::size_t t = 0; t < count; ++t) {
    pairCos_[2 * t] = pairCos_[2 * t + 1] = cosTable_[t];
    pairSin_[2 * t] = -sinTable_[t];
    pairSin_[2 * t + 1] = sinTable_[t];
  }
  swaps_.clear();
  ForEachBitReversalPair(size, [&](int a, int b) { swaps_.emplace_back(a, b); });
}

void FastFourier::FFT(std::span<float> data, bool forward) {
  CheckLength(data.size());
  const int n = static_cast<int>(data.size() / 2);
  BitReverse(data, n);
  const int sign = forward ? B : -B;
  float* d = data.data();
  for (int mmax = 1; mmax < n; mmax *= 2) {
    const int istep = 2 * mmax;
    const double theta = sign * std::numbers::pi / mmax;
    const float half = static_cast<float>(std::sin(0.5 * theta));
    const float wpr = -2.0f * half * half;
    const float wpi = static_cast<float>(std::sin(theta));
    float wr = 1.0f;
    float wi = 0.0f;
    for (int m = 0; m < istep; m += 2) {
      for (int k = m; k < 2 * n; k += 2 * istep) Butterfly(d, k, k + istep, wr, wi);
      const float wrOld = wr;
      wr = wr + (wpr * wr - wi * wpi);
      wi = wi + (wpr * wi + wrOld * wpi);
    }
  }
  Scale(data, n, forward);
}

void FastFourier::TableFFT(std::span<float> data, bool forward) {
  CheckLength(data.size());
  const int n = static_cast<int>(data.size() / 2);
  if (cosTable_.size() != static_cast<std::size_t>(n)) BuildTables(n);
  for (const auto& [a, b] : swaps_) SwapPoints(data, a, b);
  Butterflies(data, n, static_cast<float>(forward ? B : -B));
  Scale(data, n, forward);
}

// The butterflies of every stage, block by block. Each butterfly does exactly the
// arithmetic of the stage-by-stage form, so the order of the blocks changes nothing.
void FastFourier::Butterflies(std::span<float> data, int n, float sign) const {
  float* d = data.data();
  const int length = 2 * n;
  const bool unitSign = sign == 1.0f || sign == -1.0f;
  for (int mmax = 1, offset = 0; mmax < n; offset += mmax, mmax *= 2) {
    const int istep = 2 * mmax;
    if (!unitSign || mmax == 1) {
      for (int e = 0; e < mmax; ++e) {
        const float wr = cosTable_[offset + e];
        const float wi = sinTable_[offset + e] * sign;
        for (int k = 2 * e; k < length; k += 2 * istep) Butterfly(d, k, k + istep, wr, wi);
      }
      continue;
    }
    // Two butterflies at a time: t = (wr, wr) * (re, im) + (-wi, wi) * (im, re),
    // which is wr*re - wi*im and wr*im + wi*re, the same values as above.
    const Float4 signs = {sign, sign, sign, sign};
    const float* wc = pairCos_.data() + 2 * offset;
    const float* ws = pairSin_.data() + 2 * offset;
    for (int block = 0; block < length; block += 2 * istep) {
      float* lower = d + block;
      float* upper = lower + istep;
      for (int e = 0; e < 2 * mmax; e += 4) {
        const Float4 w1 = Load4(wc + e);
        const Float4 w2 = Load4(ws + e) * signs;
        const Float4 x = Load4(upper + e);
        const Float4 xSwapped = __builtin_shufflevector(x, x, 1, 0, 3, 2);
        const Float4 t = w1 * x + w2 * xSwapped;
        const Float4 y = Load4(lower + e);
        Store4(upper + e, y - t);
        Store4(lower + e, y + t);
      }
    }
  }
}

void FastFourier::PrepareRealTwiddles(int length, int sign) {
  if (realLength_ == length && realSign_ == sign) return;
  const int quarter = length / 4;
  realCos_.assign(static_cast<std::size_t>(quarter) + 1, 0.0f);
  realSin_.assign(static_cast<std::size_t>(quarter) + 1, 0.0f);
  const double theta = sign * 2.0 * std::numbers::pi / length;
  const float wpr = static_cast<float>(std::cos(theta));
  const float wpi = static_cast<float>(std::sin(theta));
  float wjr = wpr;
  float wji = wpi;
  for (int j = 1; j <= quarter; ++j) {
    realCos_[j] = wjr;
    realSin_[j] = wji;
    const float wjrOld = wjr;
    wjr = wjr * wpr - wji * wpi;
    wji = wjrOld * wpi + wji * wpr;
  }
  realLength_ = length;
  realSign_ = sign;
}

void FastFourier::RealPass(std::span<float> data, float sign) const {
  float* d = data.data();
  const int length = static_cast<int>(data.size());
  for (int j = 1; j <= length / 4; ++j) {
    const int k = length / 2 - j;
    const float wjr = realCos_[j];
    const float wji = realSin_[j];
    const float tjr = d[2 * j], tji = d[2 * j + 1];
    const float tkr = d[2 * k], tki = d[2 * k + 1];
    const float a = (tjr - tkr) * wji;
    const float b = (tji + tki) * wjr;
    const float c = (tjr - tkr) * wjr;
    const float dd = (tji + tki) * wji;
    const float e = tjr + tkr;
    const float f = tji - tki;
    d[2 * j] = 0.5f * (e + sign * (a + b));
    d[2 * j + 1] = 0.5f * (f + sign * (dd - c));
    d[2 * k] = 0.5f * (e - sign * (a + b));
    d[2 * k + 1] = 0.5f * (sign * (dd - c) - f);
  }
}

void FastFourier::RealFFT(std::span<float> data, bool forward) {
  CheckLength(data.size());
  // One real value is its own spectrum; an empty array has none.
  if (data.size() < 2) return;
  const int length = static_cast<int>(data.size());
  const int sign = forward ? 1 : -1;
  PrepareRealTwiddles(length, B * sign);
  if (forward) {
    TableFFT(data, true);
    if (A != 1) Multiply(data, static_cast<float>(std::pow(2.0, (A - 1) / 2.0)));
    RealPass(data, 1.0f);
    const float t = data[0];
    data[0] = t + data[1];
    data[1] = t - data[1];
    return;
  }
  RealPass(data, -1.0f);
  const float t = data[0];
  data[0] = 0.5f * (t + data[1]);
  data[1] = 0.5f * (t - data[1]);
  TableFFT(data, false);
  Multiply(data, static_cast<float>(2.0 * std::pow(2.0, -(A + 1) / 2.0)));
}

}  // namespace bb::analysis
