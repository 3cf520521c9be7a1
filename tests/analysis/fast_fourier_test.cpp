/*
 * Checks the float transforms of FastFourier against slow sums worked out in double precision, and
 * against each other. References come from DirectDft for interleaved complex points and from loops
 * inside the tests for packed real data. Comparisons with a reference use RelativeError and a
 * tolerance, while comparisons between two float forms demand equal values, so reordering float
 * arithmetic in one form can fail them. The transforms work in place, which is why the tests copy
 * their input first. The rest covers the magnitude layout, refused lengths, bit reversal and the
 * order of the twiddle tables.
 */
#include "analysis/fast_fourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "analysis/signal_math.h"

namespace bb::analysis {
namespace {

using Complex = std::complex<double>;

std::vector<float> RandomValues(std::size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> out(count);
  for (float& x : out) x = value(rng);
  return out;
}

// ||got - want|| / ||want|| over all elements.
double RelativeError(const std::vector<float>& got, const std::vector<double>& want) {
  double error = 0, norm = 0;
  // The length comes from want, so got must hold at least as many values. An all-zero want would
  // divide by zero.
  for (std::size_t i = 0; i < want.size(); ++i) {
    error += (got[i] - want[i]) * (got[i] - want[i]);
    norm += want[i] * want[i];
  }
  return std::sqrt(error / norm);
}

// Direct transform of interleaved complex points: scale * sum x_m e^(sign 2 pi i k m / n).
std::vector<double> DirectDft(const std::vector<float>& data, int sign, double scale) {
  const std::size_t n = data.size() / 2;
  std::vector<double> out(data.size());
  for (std::size_t k = 0; k < n; ++k) {
    Complex sum = 0;
    for (std::size_t m = 0; m < n; ++m) {
      // Taking k * m modulo n keeps the angle within one turn, where a large product would cost
      // precision in the sine and cosine. With n = 256, k = 100 and m = 200, 20000 becomes 32, an
      // eighth of a turn.
      const double angle = sign * 2.0 * std::numbers::pi * static_cast<double>(k * m % n) / static_cast<double>(n);
      sum += Complex(data[2 * m], data[2 * m + 1]) * std::polar(1.0, angle);
    }
    out[2 * k] = scale * sum.real();
    out[2 * k + 1] = scale * sum.imag();
  }
  return out;
}

TEST(FastFourier, RealTransformMatchesTheDirectTransformBothWays) {
  constexpr int kN = 2048;
  const auto samples = RandomValues(kN, 7);
  // Packed reference: X_k = sum x_m e^(+2 pi i k m / N) / sqrt(N).
  std::vector<double> packed(kN);
  const double norm = 1.0 / std::sqrt(static_cast<double>(kN));
  for (int k = 0; k <= kN / 2; ++k) {
    Complex sum = 0;
    for (int m = 0; m < kN; ++m) {
      sum += static_cast<double>(samples[m]) *
             std::polar(1.0, 2.0 * std::numbers::pi * static_cast<double>((k * m) % kN) / kN);
    }
    sum *= norm;
    // For real input X_0 and X_(N/2) have no imaginary part, so the two real values share the
    // first pair and N floats hold the whole spectrum.
    if (k == 0) packed[0] = sum.real();
    else if (k == kN / 2) packed[1] = sum.real();
    else {
      packed[2 * k] = sum.real();
      packed[2 * k + 1] = sum.imag();
    }
  }
  FastFourier fourier;
  auto data = samples;
  fourier.RealFFT(data, true);
  EXPECT_LT(RelativeError(data, packed), 1e-5);

  // The magnitude spectrum: |X_(k+1)| for k < 1022, then the mean and Nyquist terms.
  std::vector<double> magnitudes(kN / 2);
  // Bin 1023 gets no element: the last k, 1021, reads packed[2044] and packed[2045], which is bin
  // 1022. The two elements after it keep the signs of their terms.
  for (int k = 0; k < kN / 2 - 2; ++k) magnitudes[k] = std::hypot(packed[2 * k + 2], packed[2 * k + 3]);
  magnitudes[kN / 2 - 2] = packed[0];
  magnitudes[kN / 2 - 1] = packed[1];
  std::vector<float> magnitude(kN / 2);
  SignalMath::Magnitude(data, magnitude);
  EXPECT_LT(RelativeError(magnitude, magnitudes), 1e-5);

  // Inverse of a random packed spectrum P: x_m = (P_0 + (-1)^m P_(N/2) + 2 sum Re(P_k e^(-2 pi i k m / N))) / sqrt(N).
  const auto spectrum = RandomValues(kN, 8);
  std::vector<double> expected(kN);
  for (int m = 0; m < kN; ++m) {
    double sum = spectrum[0] + (m % 2 == 0 ? 1.0 : -1.0) * spectrum[1];
    for (int k = 1; k < kN / 2; ++k) {
      // Bin k also stands for its conjugate at N - k, and such a pair adds up to twice the real
      // part. Bins 0 and N/2 have no partner, so they enter once, above.
      sum += 2.0 * (Complex(spectrum[2 * k], spectrum[2 * k + 1]) *
                    std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>((k * m) % kN) / kN))
                       .real();
    }
    expected[m] = sum * norm;
  }
  data = spectrum;
  fourier.RealFFT(data, false);
  EXPECT_LT(RelativeError(data, expected), 1e-5);

  // And the two directions undo each other.
  data = samples;
  fourier.RealFFT(data, true);
  fourier.RealFFT(data, false);
  std::vector<double> original(samples.begin(), samples.end());
  EXPECT_LT(RelativeError(data, original), 1e-5);
}

TEST(FastFourier, BothComplexFormsFollowTheScalingAndSignConventions) {
  constexpr int kPoints = 256;
  const auto input = RandomValues(2 * kPoints, 11);
  struct Case {
    int a, b;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{-1, 1}, Case{0, -1}, Case{1, -1}}) {
    for (const bool forward : {true, false}) {
      // The forward and inverse exponents always add up to -1, so a round trip restores the input.
      // For 256 points, A = 0 scales both ways by 1/16, A = 1 by 1 and then 1/256, and A = -1 the
      // other way round.
      const double exponent = forward ? (c.a - 1) / 2.0 : -(c.a + 1) / 2.0;
      const auto expected = DirectDft(input, forward ? c.b : -c.b, std::pow(kPoints, exponent));
      FastFourier fourier;
      fourier.A = c.a;
      fourier.B = c.b;
      auto direct = input;
      fourier.FFT(direct, forward);
      auto table = input;
      fourier.TableFFT(table, forward);
      SCOPED_TRACE(testing::Message() << "A " << c.a << " B " << c.b << (forward ? " forward" : " inverse"));
      EXPECT_LT(RelativeError(direct, expected), 1e-5);
      EXPECT_LT(RelativeError(table, expected), 1e-5);
      // The tables hold the very twiddles the direct form computes, so for unit signs the
      // two forms agree to the last bit.
      if (c.b == 1 || c.b == -1) {
        EXPECT_EQ(direct, table);
      }
    }
  }
}

TEST(FastFourier, TableAndDirectFormsAgreeExactlyAtEverySize) {
  // The tables hold the twiddles the direct form computes; whatever path a size takes
  // through the stages, the values must come out the same.
  for (const int points : {1, 2, 4, 8, 16, 32, 64, 128, 512, 1024, 4096}) {
    for (const bool forward : {true, false}) {
      const auto input = RandomValues(2 * points, points);
      FastFourier fourier;
      auto direct = input;
      fourier.FFT(direct, forward);
      auto table = input;
      fourier.TableFFT(table, forward);
      EXPECT_EQ(direct, table) << points << (forward ? " forward" : " inverse");
    }
  }
}

// The real transform written out step by step on top of the table transform, in plain
// scalar code: the fast passes must give exactly these values.
std::vector<float> PlainForwardRealTransform(std::vector<float> data) {
  const int n = static_cast<int>(data.size());
  FastFourier fourier;
  fourier.TableFFT(data, true);
  // The n reals went through as n / 2 complex points, scaled by 1 / sqrt(n / 2); this factor turns
  // that into 1 / sqrt(n). For n = 2048, 1/32 becomes about 0.0221.
  const float factor = static_cast<float>(std::pow(2.0, -0.5));
  for (float& x : data) x *= factor;
  const double theta = 2.0 * std::numbers::pi / n;
  const float wpr = static_cast<float>(std::cos(theta)), wpi = static_cast<float>(std::sin(theta));
  float wjr = wpr, wji = wpi;
  for (int j = 1; j <= n / 4; ++j) {
    const int k = n / 2 - j;
    // Bins j and k are rewritten together, so all four values are read before any is stored. At j
    // = n / 4 both are the same bin, and the writes through k are the ones that stay.
    const float tjr = data[2 * j], tji = data[2 * j + 1], tkr = data[2 * k], tki = data[2 * k + 1];
    // Even samples sit in the real parts and odd ones in the imaginary parts. (e, f) is twice the
    // even samples' spectrum, and (a + b, d - c) twice the odd samples' spectrum turned by the
    // twiddle. Their sum gives bin j, and the conjugate of their difference gives bin k.
    const float a = (tjr - tkr) * wji, b = (tji + tki) * wjr, c = (tjr - tkr) * wjr, d = (tji + tki) * wji;
    const float e = tjr + tkr, f = tji - tki;
    data[2 * j] = 0.5f * (e + (a + b));
    data[2 * j + 1] = 0.5f * (f + (d - c));
    data[2 * k] = 0.5f * (e - (a + b));
    data[2 * k + 1] = 0.5f * ((d - c) - f);
    // The new wji needs the wjr from before this step. Stepping the twiddle in float carries its
    // rounding along, and calling cos and sin for each j could change the last bits that the test
    // compares.
    const float old = wjr;
    wjr = wjr * wpr - wji * wpi;
    wji = old * wpi + wji * wpr;
  }
  // The sums of the even and odd samples arrive as the real and imaginary part of point 0. Adding
  // them gives the mean term, subtracting gives the Nyquist term.
  const float t = data[0];
  data[0] = t + data[1];
  data[1] = t - data[1];
  return data;
}

TEST(FastFourier, RealTransformGivesThePlainFormsValuesExactly) {
  for (const int n : {4, 8, 16, 64, 2048}) {
    const auto samples = RandomValues(n, 100 + n);
    auto data = samples;
    SignalMath::RealFFT(data);
    EXPECT_EQ(data, PlainForwardRealTransform(samples)) << n;
  }
}

TEST(FastFourier, ConstantAndSingleBinWindows) {
  constexpr int kN = 2048;
  std::vector<float> data(kN, 0.5f);
  SignalMath::RealFFT(data);
  // 2048 values of 0.5 sum to 1024, and dividing by sqrt(2048) leaves about 22.63.
  EXPECT_NEAR(data[0], kN * 0.5f / std::sqrt(static_cast<float>(kN)), 1e-4);
  for (int i = 1; i < kN; ++i) ASSERT_NEAR(data[i], 0.0f, 1e-5) << i;

  for (int i = 0; i < kN; ++i) data[i] = std::sin(2.0f * std::numbers::pi_v<float> * 10.0f * i / kN);
  SignalMath::RealFFT(data);
  const auto& magnitude = SignalMath::Magnitude(data);
  ASSERT_EQ(magnitude.size(), 1024u);
  int loudest = 0;
  // The last two elements hold the mean and Nyquist terms, so they stay out of the search.
  for (int i = 0; i < 1022; ++i) {
    if (magnitude[i] > magnitude[loudest]) loudest = i;
  }
  EXPECT_EQ(loudest, 9);  // bin 10 sits at element 9
  // A unit sine puts N / 2 into its bin before scaling, hence sqrt(N) / 2, about 22.63.
  EXPECT_NEAR(magnitude[9], std::sqrt(static_cast<float>(kN)) / 2, 1e-3);
}

TEST(FastFourier, RejectsLengthsThatAreNotPowersOfTwo) {
  FastFourier fourier;
  using Transform = void (FastFourier::*)(std::span<float>, bool);
  for (const Transform transform : {&FastFourier::FFT, &FastFourier::TableFFT, &FastFourier::RealFFT}) {
    std::vector<float> data(1000, 1.0f);
    try {
      (fourier.*transform)(data, true);
      ADD_FAILURE() << "accepted 1000 values";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "data length 1000 in FFT is not a power of 2");
    }
    // A refused length must leave the data as it was, so the check has to come before any pass
    // writes.
    EXPECT_EQ(data, std::vector<float>(1000, 1.0f));
  }
}

TEST(FastFourier, BitReversalAndTables) {
  std::vector<float> data;
  // Point i is the pair (i, -i), so a swap that moved only one half of a pair would show.
  for (int i = 0; i < 8; ++i) data.insert(data.end(), {static_cast<float>(i), -static_cast<float>(i)});
  FastFourier::BitReverse(data, 8);
  // Each index with its three bits reversed: 3 is 011, which becomes 110, or 6.
  const int order[] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(data[2 * i], order[i]);
    EXPECT_EQ(data[2 * i + 1], -order[i]);
  }

  FastFourier fourier;
  fourier.BuildTables(16);
  ASSERT_EQ(fourier.CosTable().size(), 16u);
  // Stage by stage (mmax = 1, 2, 4, 8): the angles pi * m / mmax.
  int entry = 0;
  for (int mmax = 1; mmax < 16; mmax *= 2) {
    for (int m = 0; m < mmax; ++m, ++entry) {
      // Stage mmax starts at entry mmax - 1: m = 1 of stage 4 is entry 4, with the angle pi / 4.
      // The stages use 1 + 2 + 4 + 8 = 15 entries, and the sixteenth is not checked.
      EXPECT_NEAR(fourier.CosTable()[entry], std::cos(std::numbers::pi * m / mmax), 1e-6);
      EXPECT_NEAR(fourier.SinTable()[entry], std::sin(std::numbers::pi * m / mmax), 1e-6);
    }
  }
  EXPECT_EQ(entry, 15);
}

}  // namespace
}  // namespace bb::analysis
