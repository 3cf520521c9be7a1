// The per-frame work of the analysis allocates nothing once a song is set up.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "analysis/band_analysis.h"
#include "analysis/signal_math.h"
#include "support/counting_new.h"

using bb::test::allocations;

namespace bb::analysis {
namespace {

TEST(FramePipeline, AllocatesNothingPerFrame) {
  constexpr int kFrames = 400;
  constexpr int kFrame = 1470;
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> value(-0.5f, 0.5f);
  std::vector<float> song(2 * (kFrames * kFrame + 2048));
  for (float& x : song) x = value(rng);
  // Loud bursts so that onsets are found and ranked along the way.
  for (int f = 20; f < kFrames; f += 23) {
    for (int s = 0; s < 200; ++s) song[2 * (f * kFrame + s)] *= 8;
  }
  BandAnalysis low(0, 30, "low"), mid(30, 350, "mid"), high(370, 900, "high"), all(0, 350, "all");
  BandAnalysis* bands[] = {&low, &mid, &high, &all};
  for (auto* band : bands) band->Init(kFrames);
  std::vector<float> mono(2048), magnitude(1024);
  SignalMath::RealFFT(mono);  // the transform's tables are built once

  const long before = allocations;
  for (int index = 0; index < kFrames; ++index) {
    const std::size_t start = 2 * static_cast<std::size_t>(std::max(0, index * kFrame - 2048));
    SignalMath::MonoMix(std::span<const float>(song).subspan(start, 4096), mono, 2);
    SignalMath::RealFFT(mono);
    SignalMath::Magnitude(mono, magnitude);
    BandAnalysis::AnalyzeBands(bands, magnitude, index);
  }
  EXPECT_EQ(allocations - before, 0);
  EXPECT_GT(all.data().onsets().Count(), 5);
}

}  // namespace
}  // namespace bb::analysis
