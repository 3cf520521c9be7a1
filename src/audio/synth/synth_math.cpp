/*
 * Computes sine, exponential and logarithm by reducing the argument to a small range and summing a
 * fixed number of series terms there.
 */
#include "audio/synth/synth_math.h"

#include <cmath>

namespace bb::synth {

double SynthMath::Sin(double x) {
  const double twoPi = 2.0 * kPi;
  x -= twoPi * std::floor(x / twoPi + 0.5);  // now in [-pi, pi]
  // Mirrors the outer quarters inward, as sin(pi - x) equals sin(x): 3.0 becomes about 0.1416.
  if (x > kPi * 0.5) x = kPi - x;
  if (x < -kPi * 0.5) x = -kPi - x;
  // Taylor series to x^15: below 1e-12 on [-pi/2, pi/2].
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 7; ++n) {
    term *= -x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double SynthMath::Exp(double x) {
  if (x < -700.0) return 0.0;
  if (x > 700.0) x = 700.0;
  const double ln2 = 0.69314718055994530942;
  // Splits e^x into 2^k * e^r: x = 1 gives k = 1 and r of about 0.307.
  const double k = std::floor(x / ln2 + 0.5);
  const double r = x - k * ln2;  // |r| <= 0.35
  double term = 1.0;
  double sum = 1.0;
  for (int n = 1; n <= 14; ++n) {
    term *= r / static_cast<double>(n);
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

double SynthMath::Log(double x) {
  // A finite floor for zero and below, so Pow(0, 1) ends as Exp(-745), which is 0.
  if (x <= 0.0) return -745.0;
  int e = 0;
  double m = std::frexp(x, &e);  // m in [0.5, 1)
  // Centres m around 1, so Log(1) has s = 0 and e = 0 and is exactly 0.
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    --e;
  }
  const double s = (m - 1.0) / (m + 1.0);  // |s| <= 0.172
  const double s2 = s * s;
  double term = s;
  double sum = s;
  for (int n = 3; n <= 21; n += 2) {
    term *= s2;
    sum += term / static_cast<double>(n);
  }
  return 2.0 * sum + static_cast<double>(e) * 0.69314718055994530942;
}

double SynthMath::DecayFactor(double seconds) {
  // No decay time means silence after one sample, and avoids dividing by zero.
  if (seconds <= 0.0) return 0.0;
  return Exp(-1.0 / (seconds * kSampleRate));
}

std::int64_t SynthMath::Round(double x) { return static_cast<std::int64_t>(std::floor(x + 0.5)); }

}  // namespace bb::synth
