/*
 * Pins down the random source, the timed debug window and the log by what they give back. Where
 * two generators start from one seed, their draws are compared, so repeatability and bounds are
 * checked together. The debug and log tests read messages back through a LogCapture or a file; the
 * switches they use are static, so each test puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/debug_expand.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"
#include "support/temp_folder.h"

namespace bb::platform {
namespace {

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  Random a(42), b(42);
  std::set<int> ints;
  for (int i = 0; i < 2000; ++i) {
    const int x = a.Range(-3, 4);
    EXPECT_EQ(x, b.Range(-3, 4));
    EXPECT_GE(x, -3);
    EXPECT_LT(x, 4);
    ints.insert(x);
    const float f = a.Range(0.25f, 0.5f);
    EXPECT_EQ(f, b.Range(0.25f, 0.5f));
    EXPECT_GE(f, 0.25f);
    EXPECT_LE(f, 0.5f);
  }
  // The integer range leaves out its upper end: -3 to 3 makes 7 values, and 2000 draws are plenty
  // to meet each of them.
  EXPECT_EQ(ints.size(), 7u);
  // Empty and reversed ranges are accepted and give back the first argument.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(2.0f, 1.0f), 2.0f);
}

TEST(Random, GuidTextForm) {
  Random r(7);
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string g = r.NewGuid();
    ASSERT_TRUE(IsGuidText(g)) << g;
    EXPECT_EQ(g[14], '4');                                  // version
    EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos);  // variant
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
  // Has the right 36 characters but no hyphens, so length alone is not enough to pass.
  EXPECT_FALSE(IsGuidText("0123456789abcdef0123456789abcdef0123"));
  EXPECT_FALSE(IsGuidText("0123456A-89ab-4def-8123-456789abcdef"));  // upper case
  EXPECT_TRUE(IsGuidText("01234567-89ab-4def-8123-456789abcdef"));
  Random same(7);
  EXPECT_EQ(same.NewGuid(), Random(7).NewGuid());
}

TEST(DebugExpand, OpensForOneFrameEveryThreeSeconds) {
  DebugExpand::Reset();
  LogCapture log;
  std::vector<bool> open;
  for (int frame = 0; frame <= 200; ++frame) {
    // Frame 90 is 90 / 30 = 3.0 s and frame 180 is 6.0 s, so with frame 0 the window opens 3 times
    // in 201 frames.
    DebugExpand::Tick(frame / 30.0);
    open.push_back(DebugExpand::CanDebug);
    DebugExpand::Log("tick");
  }
  EXPECT_TRUE(open[0]);   // starts set
  EXPECT_FALSE(open[1]);  // cleared on the next frame
  EXPECT_TRUE(open[90]);  // 3 s later, for one frame
  EXPECT_FALSE(open[91]);
  EXPECT_TRUE(open[180]);
  EXPECT_EQ(log.Count("<color=#00ff00>tick</color>"), 3u);
  EXPECT_EQ(DebugExpand::Expand(std::vector<int>{1, 2, 3}), "[1, 2, 3]");
  DebugExpand::Reset();
}

TEST(Log, OffSwitchSilencesEverything) {
  LogCapture log;
  Log::SetEnabled(false);
  Log::Info("hidden");
  Log::SetEnabled(true);
  Log::Warning("shown");
  EXPECT_FALSE(log.Contains("hidden"));
  EXPECT_TRUE(log.Contains("shown"));
}

TEST(Log, WritesToTheLogFile) {
  test::TempFolder dir;
  const auto file = dir / "beatbrawl.log";
  ASSERT_TRUE(Log::OpenFile(file));
  Log::Error("Not Load:Rating/x");
  Log::OpenFile({});
  const auto text = Files::ReadText(file);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[error] Not Load:Rating/x"), std::string::npos);
}

}  // namespace
}  // namespace bb::platform
