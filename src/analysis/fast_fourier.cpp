#include "analysis/fast_fourier.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/wide_clones.h"

// The fast paths below reorder loops and work on several butterflies at once, but every
// value goes through exactly the operations of the plain form (a - b is a + -b, products
// commute, x * -w is -(x * w)), so results are the same to the last bit. The build has no
// fused multiply-add on x86-64, which would round differently.

// Eight-float vectors pass between the helpers of this file only, and every helper that
// takes or returns one is always inlined into its caller, which may be built for AVX2, so
// the two calling conventions never meet.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace bb::analysis {
namespace {

typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));

#define BB_ALWAYS_INLINE __attribute__((always_inline)) inline

template <typename V>
BB_ALWAYS_INLINE V Load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V>
BB_ALWAYS_INLINE void Store(float* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

BB_ALWAYS_INLINE Float8 Splat8(float x) { return Float8{x, x, x, x, x, x, x, x}; }

void CheckLength(std::size_t length) {
  if ((length & (length - 1)) != 0) {
    throw std::invalid_argument("data length " + std::to_string(length) + " in FFT is not a power of 2");
  }
}

// Multipliers applied to every element after the butterflies, in order.
struct PostFactors {
  int count = 0;
  float first = 1.0f;
  float second = 1.0f;

  void Add(float factor) {
    (count == 0 ? first : second) = factor;
    ++count;
  }
};

void Multiply(std::span<float> data, float factor) {
  const Float4 f = {factor, factor, factor, factor};
  float* d = data.data();
  const std::size_t length = data.size();
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) Store(d + i, Load<Float4>(d + i) * f);
  for (; i < length; ++i) d[i] *= factor;
}

void Multiply(std::span<float> data, const PostFactors& post) {
  if (post.count >= 1) Multiply(data, post.first);
  if (post.count >= 2) Multiply(data, post.second);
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

// A stage with mmax >= 4, four butterflies at a time, with the twiddles laid out as
// (wr, wr) and (-wi, wi): t = (wr*re - wi*im, wr*im + wi*re). `post` multiplies the
// results as separate passes over the array would.
BB_WIDE_CLONES void WideStage(float* d, int length, int mmax, const float* wc, const float* ws, float sign,
                              const PostFactors& post) {
  const int istep = 2 * mmax;
  const Float8 signs = Splat8(sign);
  const Float8 first = Splat8(post.first);
  const Float8 second = Splat8(post.second);
  for (int block = 0; block < length; block += 2 * istep) {
    float* lower = d + block;
    float* upper = lower + istep;
    for (int e = 0; e < istep; e += 8) {
      const Float8 x = Load<Float8>(upper + e);
      const Float8 y = Load<Float8>(lower + e);
      const Float8 xSwapped = __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
      const Float8 t = Load<Float8>(wc + e) * x + (Load<Float8>(ws + e) * signs) * xSwapped;
      Float8 newUpper = y - t;
      Float8 newLower = y + t;
      if (post.count >= 1) {
        newUpper *= first;
        newLower *= first;
      }
      if (post.count >= 2) {
        newUpper *= second;
        newLower *= second;
      }
      Store(upper + e, newUpper);
      Store(lower + e, newLower);
    }
  }
}

// One butterfly of each of four complex pairs: t = (wr, wr) * upper + (-wi, wi) * swapped upper.
BB_ALWAYS_INLINE void Butterfly4(Float8& lower, Float8& upper, const float* wc, const float* ws, const Float8& signs) {
  const Float8 swapped = __builtin_shufflevector(upper, upper, 1, 0, 3, 2, 5, 4, 7, 6);
  const Float8 t = Load<Float8>(wc) * upper + (Load<Float8>(ws) * signs) * swapped;
  upper = lower - t;
  lower = lower + t;
}

BB_ALWAYS_INLINE void ScaleAndStore(float* at, Float8& value, const PostFactors& post, const Float8& first,
                                    const Float8& second) {
  if (post.count >= 1) value *= first;
  if (post.count >= 2) value *= second;
  Store(at, value);
}

// Two stages at once, mmax and 2 mmax (mmax >= 4): the four quarters of a block go through
// the first stage's butterflies and then the second's while in registers. Each value sees
// the same operations as in two passes of WideStage.
BB_WIDE_CLONES void WideStagePair(float* d, int length, int mmax, const float* wc1, const float* ws1,
                                  const float* wc2, const float* ws2, float sign, const PostFactors& post) {
  const int quarter = 2 * mmax;
  const Float8 signs = Splat8(sign);
  const Float8 first = Splat8(post.first);
  const Float8 second = Splat8(post.second);
  for (int block = 0; block < length; block += 4 * quarter) {
    float* p0 = d + block;
    float* p1 = p0 + quarter;
    float* p2 = p1 + quarter;
    float* p3 = p2 + quarter;
    for (int e = 0; e < quarter; e += 8) {
      Float8 x0 = Load<Float8>(p0 + e), x1 = Load<Float8>(p1 + e);
      Float8 x2 = Load<Float8>(p2 + e), x3 = Load<Float8>(p3 + e);
      Butterfly4(x0, x1, wc1 + e, ws1 + e, signs);
      Butterfly4(x2, x3, wc1 + e, ws1 + e, signs);
      Butterfly4(x0, x2, wc2 + e, ws2 + e, signs);
      Butterfly4(x1, x3, wc2 + quarter + e, ws2 + quarter + e, signs);
      ScaleAndStore(p0 + e, x0, post, first, second);
      ScaleAndStore(p1 + e, x1, post, first, second);
      ScaleAndStore(p2 + e, x2, post, first, second);
      ScaleAndStore(p3 + e, x3, post, first, second);
    }
  }
}

// Stages mmax = 1 and 2 together, four points per step: the first stage's results go
// straight into the second stage's butterflies.
void FirstStages(float* d, int length, float wr, float wi, const float* wc2, const float* ws2, float sign) {
  const Float4 w1 = {wr, wr, wr, wr};
  const Float4 w2 = {-wi, wi, -wi, wi};
  const Float4 signs = {sign, sign, sign, sign};
  const Float4 v1 = Load<Float4>(wc2);
  const Float4 v2 = Load<Float4>(ws2) * signs;
  for (int k = 0; k < length; k += 8) {
    const Float4 a = Load<Float4>(d + k);
    const Float4 b = Load<Float4>(d + k + 4);
    const Float4 lower = __builtin_shufflevector(a, b, 0, 1, 4, 5);
    const Float4 upper = __builtin_shufflevector(a, b, 2, 3, 6, 7);
    const Float4 t = w1 * upper + w2 * __builtin_shufflevector(upper, upper, 1, 0, 3, 2);
    const Float4 newLower = lower + t;
    const Float4 newUpper = lower - t;
    const Float4 x = __builtin_shufflevector(newLower, newUpper, 2, 3, 6, 7);
    const Float4 y = __builtin_shufflevector(newLower, newUpper, 0, 1, 4, 5);
    const Float4 u = v1 * x + v2 * __builtin_shufflevector(x, x, 1, 0, 3, 2);
    Store(d + k + 4, y - u);
    Store(d + k, y + u);
  }
}

// One step j of the real-transform pass, with k = N/2 - j, as written out.
inline void RealStep(float* d, int j, int k, float wjr, float wji, float sign) {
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

// Steps j ... j + 3 at once while their k's lie apart from the j's. Per pair of lanes:
// x = (tjr - tkr, tji + tki), p = s * (x0*wji + x1*wjr, x1*wji + x0*(-wjr)) = s(a + b), s(dd - c),
// ef = (e, f); j gets (ef + p) / 2 and k gets ((ef - p) / 2) * (1, -1).
BB_WIDE_CLONES int WideRealPass(float* d, int length, const float* pairSin, const float* pairCos, float sign) {
  const int quarter = length / 4;
  const Float8 half = Splat8(0.5f);
  const Float8 signs = Splat8(sign);
  const Float8 flip = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
  int j = 1;
  for (; j + 3 < quarter; j += 4) {
    const int k = length / 2 - j;
    const Float8 tj = Load<Float8>(d + 2 * j);
    const Float8 tkRaw = Load<Float8>(d + 2 * (k - 3));
    const Float8 tk = __builtin_shufflevector(tkRaw, tkRaw, 6, 7, 4, 5, 2, 3, 0, 1);
    const Float8 sum = tj + tk;
    const Float8 diff = tj - tk;
    const Float8 x = __builtin_shufflevector(diff, sum, 0, 9, 2, 11, 4, 13, 6, 15);
    const Float8 xSwapped = __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
    const Float8 ef = __builtin_shufflevector(sum, diff, 0, 9, 2, 11, 4, 13, 6, 15);
    const Float8 p = (x * Load<Float8>(pairSin + 2 * j) + xSwapped * Load<Float8>(pairCos + 2 * j)) * signs;
    const Float8 outK = half * (ef - p) * flip;
    Store(d + 2 * j, half * (ef + p));
    Store(d + 2 * (k - 3), __builtin_shufflevector(outK, outK, 6, 7, 4, 5, 2, 3, 0, 1));
  }
  return j;
}

struct Tables {
  const float* cosine;
  const float* sine;
  const float* pairCos;
  const float* pairSin;
};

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

// A complex point moves as one 8-byte unit.
void SwapPoints(float* data, int a, int b) {
  float* pa = data + 2 * a;
  float* pb = data + 2 * b;
  std::uint64_t x, y;
  std::memcpy(&x, pa, sizeof x);
  std::memcpy(&y, pb, sizeof y);
  std::memcpy(pa, &y, sizeof y);
  std::memcpy(pb, &x, sizeof x);
}

// The butterflies of every stage, block by block; the order of the blocks changes no value.
// Returns whether `post` was applied within the last stage.
bool Butterflies(std::span<float> data, int n, float sign, const Tables& tables, const PostFactors& post) {
  const float* cosTable = tables.cosine;
  const float* sinTable = tables.sine;
  float* d = data.data();
  const int length = 2 * n;
  const bool unitSign = sign == 1.0f || sign == -1.0f;
  bool applied = false;
  for (int mmax = 1, offset = 0; mmax < n; offset += mmax, mmax *= 2) {
    const int istep = 2 * mmax;
    const float* wc = tables.pairCos + 2 * offset;
    const float* ws = tables.pairSin + 2 * offset;
    if (!unitSign || n < 4) {
      for (int e = 0; e < mmax; ++e) {
        const float wr = cosTable[offset + e];
        const float wi = sinTable[offset + e] * sign;
        for (int k = 2 * e; k < length; k += 2 * istep) Butterfly(d, k, k + istep, wr, wi);
      }
    } else if (mmax == 1) {
      FirstStages(d, length, cosTable[0], sinTable[0] * sign, tables.pairCos + 2, tables.pairSin + 2, sign);
      offset += mmax;
      mmax *= 2;
    } else if (4 * mmax < n) {
      // A pair of stages whose later one is not the last.
      WideStagePair(d, length, mmax, wc, ws, wc + 2 * mmax, ws + 2 * mmax, sign, PostFactors{});
      offset += mmax;
      mmax *= 2;
    } else if (2 * mmax < n) {
      WideStagePair(d, length, mmax, wc, ws, wc + 2 * mmax, ws + 2 * mmax, sign, post);
      applied = true;
      offset += mmax;
      mmax *= 2;
    } else {
      WideStage(d, length, mmax, wc, ws, sign, post);
      applied = true;
    }
  }
  return applied;
}

}  // namespace

void FastFourier::BitReverse(std::span<float> data, int n) {
  ForEachBitReversalPair(n, [&](int a, int b) { SwapPoints(data.data(), a, b); });
}

float FastFourier::ScaleFactor(int n, bool forward, bool& applies) const {
  applies = forward ? A != 1 : A != -1;
  if (!applies) return 1.0f;
  const double exponent = forward ? (A - 1) / 2.0 : -(A + 1) / 2.0;
  return static_cast<float>(std::pow(static_cast<double>(n), exponent));
}

void FastFourier::Scale(std::span<float> data, int n, bool forward) const {
  bool applies = false;
  const float factor = ScaleFactor(n, forward, applies);
  if (applies) Multiply(data, factor);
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

void FastFourier::TableFFT(std::span<float> data, bool forward) { TableTransform(data, forward, false, 1.0f); }

void FastFourier::TableTransform(std::span<float> data, bool forward, bool hasExtra, float extra) {
  CheckLength(data.size());
  const int n = static_cast<int>(data.size() / 2);
  if (cosTable_.size() != static_cast<std::size_t>(n)) BuildTables(n);
  for (const auto& [a, b] : swaps_) SwapPoints(data.data(), a, b);
  PostFactors post;
  bool scales = false;
  const float scale = ScaleFactor(n, forward, scales);
  if (scales) post.Add(scale);
  if (hasExtra) post.Add(extra);
  const Tables tables{cosTable_.data(), sinTable_.data(), pairCos_.data(), pairSin_.data()};
  if (!Butterflies(data, n, static_cast<float>(forward ? B : -B), tables, post)) Multiply(data, post);
}


void FastFourier::PrepareRealTwiddles(int length, int sign) {
  if (realLength_ == length && realSign_ == sign) return;
  const int quarter = length / 4;
  realCos_.assign(static_cast<std::size_t>(quarter) + 1, 0.0f);
  realSin_.assign(static_cast<std::size_t>(quarter) + 1, 0.0f);
  realPairCos_.assign(2 * realCos_.size(), 0.0f);
  realPairSin_.assign(2 * realCos_.size(), 0.0f);
  const double theta = sign * 2.0 * std::numbers::pi / length;
  const float wpr = static_cast<float>(std::cos(theta));
  const float wpi = static_cast<float>(std::sin(theta));
  float wjr = wpr;
  float wji = wpi;
  for (int j = 1; j <= quarter; ++j) {
    realCos_[j] = wjr;
    realSin_[j] = wji;
    realPairSin_[2 * j] = realPairSin_[2 * j + 1] = wji;
    realPairCos_[2 * j] = wjr;
    realPairCos_[2 * j + 1] = -wjr;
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
  int j = WideRealPass(d, length, realPairSin_.data(), realPairCos_.data(), sign);
  for (; j <= length / 4; ++j) RealStep(d, j, length / 2 - j, realCos_[j], realSin_[j], sign);
}

void FastFourier::RealFFT(std::span<float> data, bool forward) {
  CheckLength(data.size());
  // One real value is its own spectrum; an empty array has none.
  if (data.size() < 2) return;
  const int length = static_cast<int>(data.size());
  PrepareRealTwiddles(length, B * (forward ? 1 : -1));
  if (forward) {
    // The table transform's scaling, then 2^((A - 1) / 2), both only when A != 1.
    TableTransform(data, true, A != 1, static_cast<float>(std::pow(2.0, (A - 1) / 2.0)));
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
  TableTransform(data, false, true, static_cast<float>(2.0 * std::pow(2.0, -(A + 1) / 2.0)));
}

}  // namespace bb::analysis
