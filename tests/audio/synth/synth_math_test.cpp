/*
 * Checks the synthesizer's own math functions against the standard library or known values at
 * chosen points, then the behaviour of its decay factor, soft clipper and rounding. Each tolerance
 * belongs to the function it stands beside.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/synth/synth_math.h"

namespace bb::synth {
namespace {

TEST(SynthMath, AgreesWithTheLibraryAcrossTheRangesTheSynthUses) {
  for (double x : {-40.0, -7.1, -3.2, -1.0, -0.3, 0.0, 0.2, 1.5707963, 2.9, 3.3, 6.3, 100.0}) {
    EXPECT_NEAR(SynthMath::Sin(x), std::sin(x), 1e-11) << x;
    EXPECT_NEAR(SynthMath::Cos(x), std::cos(x), 1e-11) << x;
  }
  // Exp is compared as a ratio because exp(-50) is about 2e-22, where an absolute tolerance would
  // accept any tiny result.
  for (double x : {-50.0, -9.2, -1.0, -1e-5, 0.0, 0.7, 3.0, 20.0})
    EXPECT_NEAR(SynthMath::Exp(x) / std::exp(x), 1.0, 1e-13) << x;
  for (double x : {1e-9, 0.001, 0.5, 0.70710678, 1.0, 1.5, 4.0, 440.0, 1e6})
    EXPECT_NEAR(SynthMath::Log(x), std::log(x), 1e-12) << x;
  EXPECT_NEAR(SynthMath::NoteHz(69), 440.0, 1e-9);
  EXPECT_NEAR(SynthMath::NoteHz(57), 220.0, 1e-9);
  EXPECT_NEAR(SynthMath::NoteHz(60), 261.6255653, 1e-6);
  for (double x : {0.001, 0.1, 0.45, 1.0, 1.4, 2.0})
    EXPECT_NEAR(SynthMath::Tan(x) / std::tan(x), 1.0, 3e-5) << x;  // the filters' range reaches 1.41
}

TEST(SynthMath, DecayFactorReachesOneOverEAfterItsTime) {
  const double k = SynthMath::DecayFactor(0.1);
  double level = 1.0;
  // The factor applies once per sample: 0.1 s at 44100 samples per second is 4410 steps, after
  // which 1.0 has fallen to 1/e, about 0.368.
  for (int i = 0; i < 4410; ++i) level *= k;
  EXPECT_NEAR(level, std::exp(-1.0), 1e-9);
  EXPECT_EQ(SynthMath::DecayFactor(0.0), 0.0);
}

TEST(SynthMath, SoftClipIsBoundedMonotonicAndNearlyLinearWhenQuiet) {
  EXPECT_FLOAT_EQ(SynthMath::SoftClip(3.0f), 1.0f);
  EXPECT_FLOAT_EQ(SynthMath::SoftClip(-10.0f), -1.0f);
  EXPECT_NEAR(SynthMath::SoftClip(0.01f), 0.01f, 1e-5f);
  float previous = -1.0f;
  for (float x = -3.0f; x <= 3.0f; x += 0.01f) {
    const float y = SynthMath::SoftClip(x);
    EXPECT_GE(y, previous - 1e-6f) << x;  // a float rounding step near +-3 is allowed
    previous = y;
  }
}

// Halves go towards positive infinity, so -2.5 gives -2, where std::round would give -3.
TEST(SynthMath, RoundGoesHalvesUp) {
  EXPECT_EQ(SynthMath::Round(2.5), 3);
  EXPECT_EQ(SynthMath::Round(2.4999), 2);
  EXPECT_EQ(SynthMath::Round(-2.5), -2);
}

}  // namespace
}  // namespace bb::synth
