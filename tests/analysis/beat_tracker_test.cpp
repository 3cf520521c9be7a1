/*
 * Checks the beat tracker on made-up onset values: when it starts to find beats, which period and
 * tempo it settles on, and how it answers queries by frame. Tests either feed values one at a
 * time, so the tracker finds the beats itself, or hand it a finished list of beats, so filling and
 * queries can be checked against exact frames. FillStart and FillEnd are called after the values
 * or beats are in, and extend the grid towards the two ends of the song. One test compares a run
 * on an inline pool with repeated runs on a threaded one.
 */
#include "analysis/beat_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/worker_pool.h"

namespace bb::analysis {
namespace {

// Onset values with a spike every `period` frames (fractional periods round per beat).
std::vector<float> PulseTrain(int values, double period, float height = 10.0f) {
  // Each position is rounded from k * period, so rounding errors do not add up: 12.5 gives 0, 13,
  // 25, 38, 50. The period must be positive, since with 0 the position would never reach the end
  // of the loop.
  std::vector<float> out(values, 0.0f);
  for (int k = 0;; ++k) {
    const auto at = static_cast<int>(std::lround(k * period));
    if (at >= values) break;
    out[at] = height;
  }
  return out;
}

struct Fixture {
  // The pool comes before the tracker because the tracker is built from it; members are built in
  // this order and destroyed in reverse.
  platform::WorkerPool pool{1};
  BeatTracker tracker{pool};

  explicit Fixture(float frameLength = 1.0f / 30) {
    pool.SetInline(true);
    tracker.Init(frameLength);
  }
  void Feed(const std::vector<float>& values) {
    for (const float v : values) tracker.AddSample(v);
  }
  // Beats at the given frames, each with `lengths[i]` and bpm 120 (the last one `lastBpm`).
  void Cached(const std::vector<int>& frames, const std::vector<float>& lengths, float lastBpm = 120) {
    // Needs at least as many lengths as frames. Giving only the last beat its own tempo lets a
    // test see which beat a filled-in tempo was taken from.
    std::vector<std::pair<int, Beat>> beats;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      beats.emplace_back(frames[i], Beat{lengths[i], i + 1 == frames.size() ? lastBpm : 120.0f, frames[i]});
    }
    tracker.Init(frames, beats);
  }
  std::vector<int> Frames() const { return {tracker.beatFrames().begin(), tracker.beatFrames().end()}; }
};

TEST(BeatTracker, NeedsMoreThan320ValuesForAnyBeat) {
  Fixture short_song;
  short_song.Feed(PulseTrain(320, 15));  // a song of 330 frames: fed from frame 10 on
  // Filling has no grid to extend here and must leave the song without beats.
  short_song.tracker.FillStart();
  short_song.tracker.FillEnd();
  EXPECT_TRUE(short_song.tracker.beatFrames().empty());
  EXPECT_EQ(short_song.tracker.beats().Count(), 0);

  Fixture longer;
  longer.Feed(PulseTrain(400, 15));
  EXPECT_FALSE(longer.tracker.beatFrames().empty());
}

TEST(BeatTracker, ASteadyPulseSettlesOnItsPeriod) {
  struct Case {
    float frameLength;
    float bpm;
  };
  // 15 frames per beat is 120 bpm at 30 frames per second; at 60 it would be 240, kept at 199.
  for (const Case c : {Case{1.0f / 30, 120}, Case{1.0f / 60, 199}}) {
    Fixture f(c.frameLength);
    f.Feed(PulseTrain(2000, 15));
    // The period is counted in quarter frames: 4 * 15 = 60, whatever the frame length.
    EXPECT_EQ(f.tracker.beatPeriod(), 60);
    const auto frames = f.Frames();
    ASSERT_GT(frames.size(), 100u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const Beat beat = f.tracker.beats()[frames[i]];
      EXPECT_EQ(beat.index, frames[i]);
      EXPECT_EQ(beat.length * 4, std::round(beat.length * 4)) << "lengths come in quarter frames";
      if (frames[i] < 500) continue;  // the phase settles first
      EXPECT_EQ(frames[i] - frames[i - 1], 15) << frames[i];
      EXPECT_EQ(beat.length, 15.0f);
      EXPECT_EQ(beat.bpm, c.bpm);
    }
    // Beats trail the values by 310 frames.
    EXPECT_LE(frames.back(), 2000 - 310);
    // Together the two bounds allow 1676 ... 1690, one period wide, so no beat due by then may be
    // missing.
    EXPECT_GT(frames.back(), 2000 - 310 - 15);
  }
}

TEST(BeatTracker, FindsTheTempoOfPulseTrains) {
  for (const double bpm : {90.0, 100.0, 120.0, 128.0, 150.0}) {
    Fixture f;
    // A minute has 1800 frames, so 128 bpm means a pulse every 14.0625 frames. That lies between
    // two quarter-frame lengths, so single beats may miss the tempo and the median is compared
    // instead.
    f.Feed(PulseTrain(7200, 1800.0 / bpm));  // 4 minutes at 30 frames per second
    std::vector<float> tempos;
    for (const auto& [frame, beat] : f.tracker.beats()) {
      if (frame >= 1000) tempos.push_back(beat.bpm);
    }
    ASSERT_GT(tempos.size(), 100u) << bpm;
    std::nth_element(tempos.begin(), tempos.begin() + tempos.size() / 2, tempos.end());
    const double median = tempos[tempos.size() / 2];
    // Half and double the tempo also count as found, since a grid at either still fits the pulses:
    // 45 or 180 for 90 bpm.
    const bool close = std::abs(median - bpm) <= 1 || std::abs(median - bpm / 2) <= 1 || std::abs(median - 2 * bpm) <= 1;
    EXPECT_TRUE(close) << "pulses at " << bpm << " bpm gave " << median;
  }
}

// A song whose tempo drifts, over noise: whatever the threads do, the beats are the same.
TEST(BeatTracker, GivesTheSameBeatsOnEveryRunPooledOrInline) {
  // The fixed seed and a song made once outside the runs give each run the same values.
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> noise(-2.0f, 2.0f);
  auto song = PulseTrain(3600, 14.0625, 8.0f);
  const auto faster = PulseTrain(3600, 12.5, 9.0f);
  // The tempo changes at frame 3600, from 128 to 144 bpm.
  std::copy(faster.begin(), faster.end(), std::back_inserter(song));
  for (float& v : song) v += noise(rng);

  using Result = std::vector<std::tuple<int, float, float>>;
  const auto run = [&](platform::WorkerPool& pool) {
    BeatTracker tracker(pool);
    tracker.Init(1.0f / 30);
    for (const float v : song) tracker.AddSample(v);
    tracker.FillStart();
    tracker.FillEnd();
    Result result;
    for (const auto& [frame, beat] : tracker.beats()) result.emplace_back(frame, beat.length, beat.bpm);
    // The list of frames and the stored beats must agree in number, also after filling at both
    // ends.
    EXPECT_EQ(tracker.beatFrames().size(), result.size());
    return result;
  };
  platform::WorkerPool inlinePool(1);
  inlinePool.SetInline(true);
  const Result expected = run(inlinePool);
  // Keeps the comparison from passing on two empty results; the song holds 256 + 288 pulses.
  ASSERT_GT(expected.size(), 300u);
  platform::WorkerPool threads(3);
  // The same threads serve all three runs while each run has a new tracker. Lengths and tempos are
  // compared exactly, so even a different order of float additions could show.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run(threads), expected) << "run " << i;
}

TEST(BeatTracker, FillStartExtendsTheDominantLengthBackToTheStart) {
  // Lengths 14.75, 15, 15, 14.75, 15, ...: 15 wins, and the grid starts at its first beat (65).
  Fixture f;
  f.Cached({50, 65, 80, 94, 109, 124, 139, 154, 169, 184},
           {14.75f, 15, 15, 14.75f, 15, 15, 15, 15, 15, 15}, 118);
  f.tracker.FillStart();
  // From 65 back in steps of 15: 50, 35, 20, 5, and the next would be below 0.
  EXPECT_EQ(f.Frames(), (std::vector<int>{5, 20, 35, 50, 65, 80, 94, 109, 124, 139, 154, 169, 184}));
  for (const int frame : {5, 20, 35, 50}) {
    const Beat beat = f.tracker.beats()[frame];
    EXPECT_EQ(beat.length, 15.0f);
    EXPECT_EQ(beat.bpm, 118.0f);  // the tempo of the last beat
    EXPECT_EQ(beat.index, frame);
  }
  // Ten beats plus three new ones: the beat at 50 already existed and was replaced, its length
  // going from 14.75 to 15.
  EXPECT_EQ(f.tracker.beats().Count(), 13);

  // A tie goes to the length met first; frames round half to even (20.5 -> 20).
  Fixture tie;
  tie.Cached({50, 65, 80, 94, 109, 124, 139, 154, 169, 184},
             {14.75f, 15, 14.75f, 15, 14.75f, 15, 14.75f, 15, 14.75f, 15});
  tie.tracker.FillStart();
  // The position stays fractional between steps: 50, 35.25, 20.5, 5.75. Stepping from the rounded
  // 20 would give 5.25 and so frame 5 instead of 6.
  EXPECT_EQ(tie.Frames(), (std::vector<int>{6, 20, 35, 50, 65, 80, 94, 109, 124, 139, 154, 169, 184}));

  // Nine beats are too few to extend, while the ten above were enough.
  Fixture few;
  few.Cached({50, 65, 80, 95, 110, 125, 140, 155, 170}, std::vector<float>(9, 15));
  few.tracker.FillStart();
  EXPECT_EQ(few.Frames().front(), 50);
}

TEST(BeatTracker, FillEndCarriesTheGridToTheEndOfTheSong) {
  Fixture f;
  f.Feed(PulseTrain(2000, 15));
  const auto before = f.Frames();
  ASSERT_GE(before.size(), 40u);
  f.tracker.FillEnd();
  const auto after = f.Frames();
  const int last = before.back();
  const int k = (2000 - last) / 15;
  // One beat fewer than the whole periods that fit. If the last beat were at 1680, k would be 21
  // and the 20 new beats would end at 1980, leaving out 1995.
  ASSERT_EQ(after.size(), before.size() + k - 1);
  // The first round compares with the last tracked beat, so the joint between found and filled
  // beats is checked as well.
  for (std::size_t i = before.size(); i < after.size(); ++i) {
    EXPECT_EQ(after[i] - after[i - 1], 15);
    EXPECT_EQ(f.tracker.beats()[after[i]].length, 15.0f);
    EXPECT_EQ(f.tracker.beats()[after[i]].bpm, 120.0f);
  }
  EXPECT_LT(after.back(), 2000);

  Fixture few;
  std::vector<int> frames;
  for (int i = 0; i < 39; ++i) frames.push_back(100 + 15 * i);
  few.Cached(frames, std::vector<float>(39, 15));
  few.tracker.FillEnd();
  EXPECT_EQ(few.Frames(), frames);
}

TEST(BeatTracker, AnswersQueriesByFrame) {
  Fixture f;
  f.Cached({100, 116, 132}, {16, 16, 16});
  struct IndexCase {
    int index, next, prev;
  };
  // Next is the first beat at or after the frame, previous the last one strictly before it. Before
  // the first beat and after the last, both give the nearest beat there is.
  for (const IndexCase c : {IndexCase{50, 100, 100}, IndexCase{100, 100, 100}, IndexCase{101, 116, 100},
                            IndexCase{116, 116, 100}, IndexCase{117, 132, 116}, IndexCase{200, 132, 132}}) {
    EXPECT_EQ(f.tracker.NextBeatIndex(c.index), c.next) << c.index;
    EXPECT_EQ(f.tracker.PrevBeatIndex(c.index), c.prev) << c.index;
    EXPECT_EQ(f.tracker.GetBeat(c.index).index, c.next) << c.index;
    EXPECT_EQ(f.tracker.GetPreviousBeat(c.index).index, c.prev) << c.index;
  }
  struct TimingCase {
    float position, timing;
  };
  // The timing is the share of the way from the previous beat to the next. Exactly on 116 the
  // previous beat is still 100, so it is 1 and not 0; a quarter frame later it is 0.25 / 16.
  // Outside the beats it is 0.
  for (const TimingCase c : {TimingCase{116, 1}, TimingCase{116.25f, 1.0f / 64}, TimingCase{108, 0.5f},
                             TimingCase{107.5f, 0.46875f}, TimingCase{50, 0}, TimingCase{150, 0}}) {
    EXPECT_FLOAT_EQ(f.tracker.BeatTiming(c.position), c.timing) << c.position;
  }
  struct BeatCase {
    int index, min, kind;
  };
  // 1 is a beat, 2 the middle between two beats, 4 a quarter point and 0 none of these. The
  // minimum applies to the spacing of the division, 16 / 2 = 8 and 16 / 4 = 4, and full beats pass
  // whatever it is.
  for (const BeatCase c : {BeatCase{116, 0, 1}, BeatCase{108, 0, 2}, BeatCase{112, 0, 4}, BeatCase{104, 0, 4},
                           BeatCase{105, 0, 0}, BeatCase{108, 8, 2}, BeatCase{108, 9, 0}, BeatCase{112, 4, 4},
                           BeatCase{112, 5, 0}, BeatCase{116, 50, 1}}) {
    EXPECT_EQ(f.tracker.IsBeat(c.index, c.min), c.kind) << c.index << " min " << c.min;
  }

  // Without beats every query still answers, with 0 or an empty beat.
  Fixture none;
  EXPECT_EQ(none.tracker.NextBeatIndex(10), 0);
  EXPECT_EQ(none.tracker.PrevBeatIndex(10), 0);
  EXPECT_EQ(none.tracker.GetBeat(10).length, 0.0f);
  EXPECT_EQ(none.tracker.GetPreviousBeat(10).bpm, 0.0f);
  EXPECT_EQ(none.tracker.BeatTiming(10.5f), 0.0f);
  EXPECT_EQ(none.tracker.IsBeat(10), 0);
}

}  // namespace
}  // namespace bb::analysis
