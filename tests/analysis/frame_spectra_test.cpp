#include "analysis/frame_spectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "analysis/beat_tracker.h"
#include "analysis/song_analyzer.h"
#include "analysis_bits.h"
#include "platform/worker_pool.h"
#include "song_world.h"

namespace bb::analysis {
namespace {

using test::AnalysisBits;
using test::BitsOf;
using test::Clicks;
using test::SongWorld;

constexpr int kFrame = FrameSpectra::kFrame;

// Each frame's sums worked out on their own (one thread, every window whole).
std::vector<float> AllSums(std::span<const float> samples, int channels, std::int64_t sampleFrames) {
  FrameSpectra spectra(channels, sampleFrames, FrameSpectra::BuiltInBands());
  platform::WorkerPool pool(1);
  pool.SetInline(true);
  spectra.ComputeInParallel(samples, pool);
  std::vector<float> sums;
  for (int i = 0; i < spectra.frames(); ++i) sums.insert(sums.end(), spectra.Sums(i).begin(), spectra.Sums(i).end());
  return sums;
}

// Stretches of a song reported final in any order, in any size, some twice: each frame
// becomes ready exactly when the whole of its window is in, with the same sums.
TEST(FrameSpectra, AFrameIsReadyOnceItsWholeWindowIsFinal) {
  const auto clip = Clicks("clicks", 3.0, 2);  // 90 frames, the last window cut short
  const auto samples = clip->Samples();
  const std::int64_t n = clip->samples();
  const auto reference = AllSums(samples, 2, n);
  using Stretches = std::vector<std::pair<std::int64_t, std::int64_t>>;
  struct Case {
    const char* what;
    Stretches stretches;
  };
  const std::int64_t third = n / 3;
  Stretches ones;  // single sample frames around two window edges, then the rest
  for (std::int64_t f = 2 * kFrame - 2; f < 2 * kFrame + 2; ++f) ones.push_back({f, f + 1});
  ones.push_back({0, 2 * kFrame - 2});
  ones.push_back({2 * kFrame + 2, n});
  const Case cases[] = {
      {"in order", {{0, third}, {third, 2 * third}, {2 * third, n}}},
      {"backwards", {{2 * third, n}, {third, 2 * third}, {0, third}}},
      {"middle last", {{0, third}, {2 * third, n}, {third, 2 * third}}},
      {"overlapping and repeated", {{0, third + 5000}, {third, 2 * third}, {third, 2 * third}, {2 * third - 9, n}}},
      {"past both ends", {{-100, third}, {third, n + 100}}},
      {"single samples", ones},
      {"the whole song at once", {{0, n}}},
  };
  for (const Case& c : cases) {
    FrameSpectra spectra(2, n, FrameSpectra::BuiltInBands());
    std::vector<std::pair<std::int64_t, std::int64_t>> final;
    for (const auto& [from, to] : c.stretches) {
      spectra.SamplesFinal(samples, from, to);
      final.push_back({std::max<std::int64_t>(from, 0), std::min(to, n)});
      for (int i = 0; i < spectra.frames(); ++i) {
        const auto [first, end] = FrameSpectra::Window(i, n);
        // Whole when every sample frame of the window lies in one of the stretches so far.
        bool whole = true;
        for (std::int64_t f = first; f < end && whole; ++f) {
          whole = std::any_of(final.begin(), final.end(), [f](const auto& s) { return s.first <= f && f < s.second; });
        }
        ASSERT_EQ(spectra.Ready(i), whole) << c.what << ": frame " << i << " after [" << from << ", " << to << ")";
      }
    }
    ASSERT_TRUE(spectra.Complete()) << c.what;
    for (int i = 0; i < spectra.frames(); ++i) {
      for (std::size_t b = 0; b < 4; ++b) {
        ASSERT_EQ(spectra.Sums(i)[b], reference[static_cast<std::size_t>(i) * 4 + b]) << c.what << " frame " << i;
      }
    }
  }
}

// The parts of a song decoded on several threads at once, each reporting its own stretch.
TEST(FrameSpectra, StretchesFromSeveralThreadsComputeEveryFrameOnce) {
  const auto clip = Clicks("clicks", 20.0, 2);
  const std::int64_t n = clip->samples();
  const auto reference = AllSums(clip->Samples(), 2, n);
  FrameSpectra spectra(2, n, FrameSpectra::BuiltInBands());
  platform::WorkerPool pool(3);
  constexpr int kParts = 24;
  std::vector<int> order(kParts);
  for (int i = 0; i < kParts; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (const int part : order) {
    pool.Submit([&, part] { spectra.SamplesFinal(clip->Samples(), n * part / kParts, n * (part + 1) / kParts); });
  }
  pool.WaitIdle();
  ASSERT_TRUE(spectra.Complete());
  for (int i = 0; i < spectra.frames(); ++i) {
    ASSERT_TRUE(std::equal(spectra.Sums(i).begin(), spectra.Sums(i).end(), reference.begin() + i * 4)) << i;
  }
}

// Frames handed out to the pool's threads: ComputeInParallel returns once every one is
// written (not merely taken), whoever computed it.
TEST(FrameSpectra, ComputedOnThePoolTheSumsAreThoseOfOneThread) {
  const auto clip = Clicks("clicks", 95, 2, 128, true);
  const auto reference = AllSums(clip->Samples(), 2, clip->samples());
  platform::WorkerPool pool(3);
  for (int run = 0; run < 8; ++run) {
    FrameSpectra spectra(2, clip->samples(), FrameSpectra::BuiltInBands());
    spectra.ComputeInParallel(clip->Samples(), pool);
    ASSERT_TRUE(spectra.Complete());
    for (int i = 0; i < spectra.frames(); ++i) {
      ASSERT_TRUE(std::equal(spectra.Sums(i).begin(), spectra.Sums(i).end(), reference.begin() + i * 4))
          << "run " << run << ", frame " << i;
    }
  }
}

// The analysis the worker gives one frame at a time on its own thread.
AnalysisBits OneFrameAtATime(const std::shared_ptr<platform::AudioClip>& clip, bool extraBand = false) {
  SongAnalyzer::analyseOneFrameAtATime = true;
  SongWorld w;
  if (extraBand) w.analyzer->AddAnalysis(100, 200, "extra");
  w.Load(clip);
  SongAnalyzer::analyseOneFrameAtATime = false;
  EXPECT_TRUE(w.analyzer->songReady());
  return BitsOf(*w.analyzer);
}

AnalysisBits Parallel(const std::shared_ptr<platform::AudioClip>& clip, bool extraBand = false) {
  SongWorld w;
  if (extraBand) w.analyzer->AddAnalysis(100, 200, "extra");
  w.Load(clip);
  EXPECT_TRUE(w.analyzer->songReady());
  return BitsOf(*w.analyzer);
}

// Any clip, whatever decoded it: its spectra worked out on the pool, the beat
// tracker's estimations measured ahead, the results exactly those of the
// frame-by-frame analysis.
TEST(ParallelAnalysis, EqualsTheFrameByFrameAnalysisBitForBit) {
  struct Case {
    const char* what;
    double seconds;
    int channels;
    double bpm;
    bool extraBand;
  };
  for (const Case c : {Case{"stereo", 95, 2, 128, false}, Case{"mono", 70, 1, 97, false},
                       Case{"an added band", 40, 2, 140, true}, Case{"a few frames", 0.2, 2, 120, false}}) {
    const auto clip = Clicks(c.what, c.seconds, c.channels, c.bpm, true);
    const AnalysisBits reference = OneFrameAtATime(clip, c.extraBand);
    const AnalysisBits parallel = Parallel(clip, c.extraBand);
    if (c.seconds > 10) {
      EXPECT_GT(reference.beats.size() / 4, 40u) << c.what;
      EXPECT_GT(reference.changes.size(), 0u) << c.what;
    }
    EXPECT_TRUE(parallel == reference) << c.what << ": they part at " << test::FirstDifference(parallel, reference);
  }
}

// Spectra kept with the clip are used only while they still are the clip's:
// samples written after them drop them, so the analysis hears the new samples.
TEST(ParallelAnalysis, SpectraKeptWithAClipAreDroppedWhenItsSamplesAreWritten) {
  const auto clip = Clicks("clicks", 30, 2, 128);
  auto spectra = std::make_shared<FrameSpectra>(2, clip->samples(), FrameSpectra::BuiltInBands());
  spectra->SamplesFinal(clip->Samples(), 0, clip->samples());
  clip->data()->derived.store(spectra);
  // Quieter from the middle on.
  auto samples = clip->MutableSamples();
  for (std::size_t i = samples.size() / 2; i < samples.size(); ++i) samples[i] *= 0.25f;
  EXPECT_EQ(clip->data()->derived.load(), nullptr);
  const AnalysisBits changed = OneFrameAtATime(clip);
  EXPECT_TRUE(Parallel(clip) == changed) << test::FirstDifference(Parallel(clip), changed);

  // Kept again and left alone, they are what the analysis takes: here they are
  // made from other samples, which shows in the result.
  const auto other = Clicks("other", 30, 2, 90);
  auto foreign = std::make_shared<FrameSpectra>(2, other->samples(), FrameSpectra::BuiltInBands());
  foreign->SamplesFinal(other->Samples(), 0, other->samples());
  clip->data()->derived.store(foreign);
  EXPECT_TRUE(Parallel(clip) == OneFrameAtATime(other));
}

// The values fed are not those announced: the tracker measures what it was really fed.
TEST(BeatTrackerAhead, ASignalThatDiffersFromTheOneAnnouncedGivesTheBeatsOfTheRealOne) {
  const auto clip = Clicks("clicks", 60, 2, 128);
  SongWorld w;
  w.Load(clip);
  const auto flux = w.analyzer->allData().flux();
  const int frames = static_cast<int>(flux.size());
  std::vector<float> real(flux.begin(), flux.begin() + (frames - 10));
  struct Run {
    std::vector<std::int64_t> beats;
    int measuredAhead = 0;
  };
  const auto run = [&](const std::vector<float>* announced) {
    BeatTracker tracker;
    tracker.Init(w.analyzer->frameLength());
    if (announced) tracker.KnowSignal(*announced);
    for (const float value : real) tracker.AddSample(value);
    Run r;
    for (const auto& [frame, beat] : tracker.beats().Items()) r.beats.insert(r.beats.end(), {frame, test::Bits(beat.length)});
    r.measuredAhead = tracker.measuredAhead();
    return r;
  };
  // Snapshots fall on every 20th value past the first 310.
  const auto snapshotsIn = [](std::size_t values) { return (static_cast<int>(values) - 1 - 320) / 20 + 1; };
  // The analyser's own tracker was told the whole song's onsets, and took every estimation ahead.
  EXPECT_EQ(w.analyzer->beatTracker().measuredAhead(), snapshotsIn(real.size()));
  const Run live = run(nullptr);
  ASSERT_GT(live.beats.size() / 2, 100u);
  EXPECT_EQ(live.measuredAhead, 0);

  std::vector<float> wrong = real;
  for (std::size_t i = wrong.size() / 2; i < wrong.size(); ++i) wrong[i] = -wrong[i];
  const std::vector<float> shorter(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(real.size() / 3));
  struct Case {
    const char* what;
    const std::vector<float>* announced;
    int ahead;  // snapshots measured ahead
  };
  for (const Case& c : {Case{"the real signal", &real, snapshotsIn(real.size())},
                        // Up to the last snapshot before the change (its values reach 309 back).
                        Case{"wrong from the middle", &wrong, snapshotsIn(wrong.size() / 2)},
                        Case{"a third of it", &shorter, snapshotsIn(shorter.size())}}) {
    const Run r = run(c.announced);
    EXPECT_EQ(r.beats, live.beats) << c.what;
    EXPECT_EQ(r.measuredAhead, c.ahead) << c.what;
  }
}

}  // namespace
}  // namespace bb::analysis
