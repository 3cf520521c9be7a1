#include "analysis/segment_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace bb::analysis {
namespace {

// Envelope and smoothed magnitude of an "all" band, written by hand.
struct Song {
  std::vector<float> magnitude, flux, smooth, avg;
  SortedMap<int, Onset> onsets;
  BandAnalysisData data{"all", magnitude, flux, smooth, avg, onsets};
  SegmentDetector detector{data};

  explicit Song(int frames, float level) : smooth(frames, level), avg(frames, level) { detector.Init(); }
  // The envelope moves linearly from its value at `from` to `to` at `until`, then stays.
  void Ramp(int from, int until, float to) {
    const float start = avg[from];
    for (int i = from; i < static_cast<int>(avg.size()); ++i) {
      const float t = i >= until ? 1.0f : static_cast<float>(i - from) / static_cast<float>(until - from);
      avg[i] = start + t * (to - start);
      smooth[i] = avg[i];
    }
  }
  // One step of the smoothed magnitude, at frame `at`, larger than the others.
  void Jolt(int at, float by) {
    for (int i = at + 1; i < static_cast<int>(smooth.size()); ++i) smooth[i] += by;
  }
  std::map<int, float> Run() {
    for (int i = -350; i + 1 < static_cast<int>(avg.size()); ++i) detector.Detect(i);
    return {detector.changes().begin(), detector.changes().end()};
  }
};

TEST(SegmentDetector, ConstantLoudnessHasNoChanges) {
  Song song(1000, 10.0f);
  EXPECT_TRUE(song.Run().empty());
  EXPECT_TRUE(song.detector.changeFrames().empty());
  EXPECT_FALSE(song.detector.IsChange(0));
  EXPECT_EQ(song.detector.NextChangeIndex(5), 0);
  EXPECT_EQ(song.detector.PrevChangeIndex(5), 0);
  EXPECT_EQ(song.detector.ChangeValue(5), 0.0f);
  EXPECT_EQ(song.detector.PrevChangeValue(5), 0.0f);
}

TEST(SegmentDetector, RecordsRisesAndFallsAtTheirSteepestFrame) {
  Song song(1000, 10.0f);
  song.Ramp(200, 230, 40.0f);
  song.Jolt(215, 2.0f);
  song.Ramp(500, 530, 10.0f);
  song.Jolt(520, -2.0f);
  EXPECT_EQ(song.Run(), (std::map<int, float>{{215, 40.0f}, {520, -10.0f}}));
  EXPECT_EQ(std::vector<int>(song.detector.changeFrames().begin(), song.detector.changeFrames().end()),
            (std::vector<int>{215, 520}));

  const auto& d = song.detector;
  for (const int frame : {0, 214, 216, 519, 521, 999}) EXPECT_FALSE(d.IsChange(frame)) << frame;
  EXPECT_TRUE(d.IsChange(215));
  EXPECT_TRUE(d.IsChange(520));
  struct Case {
    int index, next, prev;
  };
  for (const Case c : {Case{0, 215, 215}, Case{215, 215, 215}, Case{216, 520, 215}, Case{520, 520, 215},
                       Case{521, 520, 520}, Case{900, 520, 520}}) {
    EXPECT_EQ(d.NextChangeIndex(c.index), c.next) << c.index;
    EXPECT_EQ(d.PrevChangeIndex(c.index), c.prev) << c.index;
    EXPECT_EQ(d.ChangeValue(c.index), c.next == 215 ? 40.0f : -10.0f) << c.index;
    EXPECT_EQ(d.PrevChangeValue(c.index), c.prev == 215 ? 40.0f : -10.0f) << c.index;
  }
}

TEST(SegmentDetector, ARiseCutShortByAFallNeedsToBeLarger) {
  struct Case {
    const char* what;
    float height;
    bool fallsRightAway;
    bool recorded;
  };
  for (const Case c : {Case{"levels off", 18, false, true}, Case{"cut short", 18, true, false},
                       Case{"cut short but large", 25, true, true}}) {
    Song song(1000, 10.0f);
    song.Ramp(200, 220, 10.0f + c.height);
    if (c.fallsRightAway) song.Ramp(220, 250, 10.0f);
    const auto changes = song.Run();
    const auto rise = std::find_if(changes.begin(), changes.end(), [](const auto& change) { return change.second > 0; });
    EXPECT_EQ(rise != changes.end(), c.recorded) << c.what;
    if (rise != changes.end()) {
      EXPECT_EQ(rise->second, 10.0f + c.height) << c.what;
      EXPECT_GE(rise->first, 200) << c.what;
      EXPECT_LT(rise->first, 220) << c.what;
    }
  }
}

TEST(SegmentDetector, KeepsTheFirstChangeWhenARiseAndAFallShareAFrame) {
  // Slopes: -30 opens a fall; exactly -0.04 neither ends it nor lets the following +30 end it,
  // so a rise opens at 12 while the fall is still open. The rise ends at 13 (cut short, but
  // large) and the fall at 14; the smoothed magnitude drops at 12, the steepest frame of both.
  Song song(100, 30.0f);
  song.avg[11] = 0.0f;
  song.avg[12] = -0.04f;
  song.avg[13] = 30.0f;
  for (int i = 14; i < 100; ++i) song.avg[i] = 2.0f;
  for (int i = 0; i < 100; ++i) song.smooth[i] = i <= 12 ? 100.0f : 50.0f;
  EXPECT_EQ(song.Run(), (std::map<int, float>{{12, 30.0f}}));
  EXPECT_EQ(song.detector.changeFrames().size(), 1u);
}

TEST(SegmentDetector, TakesStoredChanges) {
  Song song(100, 10.0f);
  const std::vector<int> frames = {20, 70};
  const std::vector<std::pair<int, float>> changes = {{20, 35.0f}, {70, -12.0f}};
  song.detector.Init(frames, changes);
  EXPECT_TRUE(song.detector.IsChange(70));
  EXPECT_EQ(song.detector.ChangeValue(21), -12.0f);
  EXPECT_EQ(song.detector.changes().Count(), 2);
  song.detector.Init();
  EXPECT_EQ(song.detector.changes().Count(), 0);
}

}  // namespace
}  // namespace bb::analysis
