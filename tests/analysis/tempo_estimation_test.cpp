/*
 * Recomputes the autocorrelation of TempoEstimation with a plain double loop over its upsampled
 * signal and demands bit-equal floats, so a faster implementation must keep the order of
 * additions.
 */
#include "analysis/tempo_estimation.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace bb::analysis {
namespace {

TEST(TempoEstimation, CorrelatesEveryLagInOrder) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> value(0.0f, 10.0f);
  TempoEstimation estimation;
  for (float& v : estimation.snapshot) v = value(rng);
  estimation.Measure();

  // Each lag summed one product after the other, then scaled and divided by the peak.
  const auto u = estimation.upsampledSignal();
  ASSERT_EQ(u.size(), 1240u);
  EXPECT_EQ(u[1239], 0.0f);
  std::vector<float> expected(600);
  for (int o = 0; o < 600; ++o) {
    float sum = 0.0f;
    for (int i = 0; i + o < 1240; ++i) sum += u[i] * u[i + o];
    // Longer lags have fewer products, 1240 at lag 0 but 641 at lag 599, hence the division by
    // their number.
    expected[o] = sum / static_cast<float>(1240 - o) * 10.0f;
  }
  int best = 40;
  for (int o = 41; o <= 594; ++o) {
    // On a tie the shorter lag wins.
    if (expected[o] > expected[best]) best = o;
  }
  EXPECT_EQ(estimation.bestCorrelationLag(), best);
  // Copied first, because the loop turns expected[best] itself into 1.
  const float peak = expected[best];
  for (float& c : expected) c /= peak;
  EXPECT_EQ(estimation.correlation(), expected);
  EXPECT_EQ(estimation.correlation()[best], 1.0f);
}

}  // namespace
}  // namespace bb::analysis
