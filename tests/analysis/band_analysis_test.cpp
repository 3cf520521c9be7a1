#include "analysis/band_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "analysis/signal_math.h"
#include "platform/log.h"

namespace bb::analysis {
namespace {

constexpr int kBins = 1024;

// Feeds one magnitude per frame through bin 0, so band 0 ... 30 sums exactly that value.
struct Feeder {
  BandAnalysis band{0, 30, "low"};
  std::vector<float> spectrum = std::vector<float>(kBins, 0.0f);

  explicit Feeder(int frames) { band.Init(frames); }
  void Frame(int index, float value) {
    spectrum[0] = value;
    band.Analyze(spectrum, index);
  }
  void Song(const std::vector<float>& values) {
    for (int i = 0; i < static_cast<int>(values.size()); ++i) Frame(i, values[i]);
  }
};

std::vector<float> Spikes(int frames, const std::map<int, float>& spikes) {
  std::vector<float> values(frames, 0.0f);
  for (const auto& [frame, height] : spikes) values[frame] = height;
  return values;
}

TEST(Onset, MissingOnsetsAreWeakerThanAnyPresentOne) {
  const std::optional<Onset> none;
  const std::optional<Onset> weak = Onset{3, 4.0f, 0};
  const std::optional<Onset> strong = Onset{9, 8.0f, 0};
  EXPECT_TRUE(strong > weak);
  EXPECT_FALSE(weak > strong);
  EXPECT_TRUE(weak > none);
  EXPECT_FALSE(none > weak);
  EXPECT_FALSE(none > none);
  EXPECT_TRUE(weak < strong);
  EXPECT_TRUE(none < weak);
  EXPECT_FALSE(weak < none);
  EXPECT_FALSE(none < none);
  EXPECT_TRUE(weak > 3);
  EXPECT_FALSE(weak > 4);
  EXPECT_FALSE(none > 3);
  EXPECT_TRUE(none < 3);
  EXPECT_TRUE(weak < 5);
  EXPECT_FALSE(weak < 4);
  EXPECT_EQ(Strength(weak), 4.0f);
  EXPECT_EQ(Strength(none), 0.0f);
}

TEST(BandAnalysis, ChecksItsRangeAgainstTheSpectrum) {
  struct Case {
    int start, end;
    bool valid;
  };
  for (const Case c : {Case{370, 900, true}, Case{0, 1024, true}, Case{0, 1025, false}, Case{-1, 10, false},
                       Case{10, 5, false}, Case{1024, 1024, false}}) {
    platform::LogCapture log;
    BandAnalysis band(c.start, c.end, "edge");
    band.Init(50);
    EXPECT_EQ(band.IsValid(), c.valid) << c.start << ".." << c.end;
    EXPECT_EQ(log.Contains("Invalid range for analysis edge. Range must be within fftWindowSize and start "
                           "cannot come after end."),
              !c.valid);
    EXPECT_EQ(band.data().magnitude().size(), 50u);
    // An invalid band is not analysed.
    band.Analyze(std::vector<float>(kBins, 1.0f), 0);
    EXPECT_EQ(band.data().magnitude()[0], c.valid ? static_cast<float>(c.end - c.start) : 0.0f);
  }
}

TEST(BandAnalysis, SilenceAndTinySongsGiveNothing) {
  Feeder silent(300);
  silent.Song(std::vector<float>(300, 0.0f));
  EXPECT_EQ(silent.band.data().onsets().Count(), 0);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(silent.band.data().flux()[i], 0.0f);
    ASSERT_EQ(silent.band.data().magnitudeAvg()[i], 0.0f);
  }
  for (const int frames : {1, 2}) {
    Feeder tiny(frames);
    tiny.Song(std::vector<float>(frames, 50.0f));
    for (const auto list : {tiny.band.data().magnitude(), tiny.band.data().flux(),
                            tiny.band.data().magnitudeSmooth(), tiny.band.data().magnitudeAvg()}) {
      EXPECT_EQ(std::vector<float>(list.begin(), list.end()), std::vector<float>(frames, 0.0f));
    }
  }
}

TEST(BandAnalysis, ASingleFrameSpikeIsAnOnsetSevenFramesLater) {
  Feeder feeder(100);
  const auto values = Spikes(100, {{40, 10.0f}});
  for (int i = 0; i <= 46; ++i) feeder.Frame(i, values[i]);
  EXPECT_FALSE(feeder.band.GetOnset(40));
  EXPECT_EQ(feeder.band.data().flux()[40], 10.0f);
  EXPECT_EQ(feeder.band.data().flux()[41], -10.0f);
  feeder.Frame(47, values[47]);
  const auto onset = feeder.band.GetOnset(40);
  ASSERT_TRUE(onset);
  EXPECT_EQ(onset->index, 40);
  EXPECT_EQ(onset->strength, 10.0f);
  EXPECT_EQ(onset->rank, 0);
  EXPECT_EQ(feeder.band.data().onsets().Count(), 1);
  EXPECT_EQ(std::vector<int>(feeder.band.OnsetFrames().begin(), feeder.band.OnsetFrames().end()),
            std::vector<int>{40});
}

TEST(BandAnalysis, RanksOnsetsAgainstTheirNeighbours) {
  struct Case {
    const char* what;
    int frames;
    std::map<int, float> spikes;
    std::map<int, int> ranks;
  };
  const Case cases[] = {
      // Spikes 40 frames apart are each alone within 25 frames: rank 5 once they have a
      // neighbour on both sides that may serve. The first two fall back to the number of
      // onsets from them on; the last 62 frames are never ranked.
      {"isolated",
       400,
       {{20, 10}, {60, 10}, {100, 10}, {140, 10}, {180, 10}, {220, 10}, {260, 10}, {300, 10}, {340, 10}, {380, 10}},
       {{20, 2}, {60, 2}, {100, 5}, {140, 5}, {180, 5}, {220, 5}, {260, 5}, {300, 5}, {340, 0}, {380, 0}}},
      // 110 is stronger than its nearest neighbours (rank 5, overwriting the 4 of its second
      // neighbours); 100 and 120 are neither stronger nor alone and keep the fallback count.
      {"cluster",
       300,
       {{20, 10}, {60, 10}, {100, 10}, {110, 20}, {120, 10}, {160, 10}, {200, 10}},
       {{20, 2}, {60, 3}, {100, 3}, {110, 5}, {120, 2}, {160, 5}, {200, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Feeder feeder(c.frames);
    feeder.Song(Spikes(c.frames, c.spikes));
    EXPECT_EQ(feeder.band.data().onsets().Count(), static_cast<int>(c.ranks.size()));
    for (const auto& [frame, rank] : c.ranks) {
      const auto onset = feeder.band.GetOnset(frame);
      ASSERT_TRUE(onset) << frame;
      EXPECT_EQ(onset->rank, rank) << frame;
    }
  }
}

TEST(BandAnalysis, SmoothingSettlesAndTheEnvelopeFollowsTheMiddle) {
  constexpr int kFrames = 600;
  std::vector<float> values(kFrames);
  for (int i = 0; i < kFrames; ++i) values[i] = 10.0f + 5.0f * std::sin(2.0f * std::numbers::pi_v<float> * i / 40.0f);
  Feeder feeder(kFrames);
  std::vector<float> settled(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    feeder.Frame(i, values[i]);
    if (i >= 25) settled[i - 25] = feeder.band.data().magnitudeSmooth()[i - 25];
  }
  const auto smooth = feeder.band.data().magnitudeSmooth();
  const auto average = feeder.band.data().magnitudeAvg();
  float low = 100, high = 0;
  for (int i = 50; i < kFrames - 25; ++i) {
    ASSERT_EQ(smooth[i], settled[i]) << "frame " << i << " changed after frame " << i + 25;
    low = std::min(low, smooth[i]);
    high = std::max(high, smooth[i]);
  }
  // Smoothing flattens the swing but keeps its middle.
  EXPECT_LT(high - low, 9.0f);
  EXPECT_GT(high - low, 3.0f);
  EXPECT_NEAR((high + low) / 2, 10.0f, 0.05f);
  // Between the first and the last filled stretch the envelope mean is the middle of the swing.
  for (int i = 100; i < 450; ++i) ASSERT_NEAR(average[i], 10.0f, 0.1f) << i;
  // The envelope runs about 100 frames behind: the end of the song keeps 0.
  for (int i = kFrames - 90; i < kFrames; ++i) ASSERT_EQ(average[i], 0.0f) << i;
}

// A stereo song of quiet noise with a short loud click every 15 frames, cut into frames
// and transformed the way the analyser does it.
TEST(BandAnalysis, FindsTheClicksOfASongFedFrameByFrame) {
  constexpr int kFrames = 620;
  constexpr int kFrame = 1470;
  constexpr int kWindow = 2048;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
  std::vector<float> song(2 * kFrames * kFrame);
  for (float& x : song) x = noise(rng);
  std::vector<int> expected;
  for (int k = 1; 15 * k + 8 < kFrames; ++k) {
    const int at = 15 * k * kFrame + 100;
    for (int s = 0; s < 64; ++s) {
      const float click = 0.8f * std::sin(0.7f * s) * std::exp(-s / 20.0f);
      song[2 * (at + s)] += click;
      song[2 * (at + s) + 1] += click;
    }
    expected.push_back(15 * k + 1);  // the first frame whose window holds the click
  }

  BandAnalysis all(0, 350, "all");
  BandAnalysis low(0, 30, "low");
  all.Init(kFrames);
  low.Init(kFrames);
  std::vector<float> mono(kWindow), magnitude(kWindow / 2);
  for (int index = 0; index < kFrames; ++index) {
    const int start = std::max(0, (index * kFrame - kWindow) * 2);
    SignalMath::MonoMix(std::span<const float>(song).subspan(start, 2 * kWindow), mono, 2);
    SignalMath::RealFFT(mono);
    SignalMath::Magnitude(mono, magnitude);
    all.Analyze(magnitude, index);
    low.Analyze(magnitude, index);
  }
  EXPECT_EQ(std::vector<int>(all.OnsetFrames().begin(), all.OnsetFrames().end()), expected);
  for (const int frame : expected) {
    EXPECT_GT(all.GetOnset(frame)->strength, 3.0f);
  }

  // A stored copy brings back every list and onset with its rank, without the onset frames.
  BandAnalysis restored(0, 350, "all");
  restored.Init(kFrames);
  restored.Init(all.data());
  EXPECT_TRUE(restored.OnsetFrames().empty());
  EXPECT_EQ(restored.totalFrames(), kFrames);
  const auto same = [](std::span<const float> a, std::span<const float> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  };
  EXPECT_TRUE(same(restored.data().magnitude(), all.data().magnitude()));
  EXPECT_TRUE(same(restored.data().flux(), all.data().flux()));
  EXPECT_TRUE(same(restored.data().magnitudeSmooth(), all.data().magnitudeSmooth()));
  EXPECT_TRUE(same(restored.data().magnitudeAvg(), all.data().magnitudeAvg()));
  ASSERT_EQ(restored.data().onsets().Count(), all.data().onsets().Count());
  for (const auto& [frame, onset] : all.data().onsets()) {
    const auto copy = restored.GetOnset(frame);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->index, onset.index);
    EXPECT_EQ(copy->strength, onset.strength);
    EXPECT_EQ(copy->rank, onset.rank);
  }
}

}  // namespace
}  // namespace bb::analysis
