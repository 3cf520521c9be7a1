// The lanes as lists, and the walk that brings their enemies to the fighter.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "level/lane.h"
#include "platform/log.h"
#include "spawner_scene.h"

namespace bb {
namespace {

using test::SpawnerScene;
using test::StandInEnemy;

std::vector<const LaneEnemy*> Order(const Lane& lane) {
  std::vector<const LaneEnemy*> order;
  for (const LaneEnemy* enemy : lane) order.push_back(enemy);
  // The back links must tell the same story as the forward ones.
  std::vector<const LaneEnemy*> backwards;
  for (const LaneEnemy* e = lane.tail(); e; e = Lane::Previous(*e)) backwards.insert(backwards.begin(), e);
  EXPECT_EQ(order, backwards);
  EXPECT_EQ(order.size(), lane.size());
  return order;
}

TEST(Lane, InsertsAfterAnEnemyTakesTheHeadAndKnowsPredecessors) {
  StandInEnemy a, b, c, d;
  Lane lane;
  lane.PushBack(a);
  lane.PushBack(c);
  lane.InsertAfter(&a, b);      // a b c
  lane.InsertAfter(nullptr, d);  // d a b c
  EXPECT_EQ(Order(lane), (std::vector<const LaneEnemy*>{&d, &a, &b, &c}));
  EXPECT_EQ(Lane::Previous(b), &a);
  EXPECT_EQ(Lane::Previous(d), nullptr);
  EXPECT_EQ(Lane::Next(c), nullptr);

  EXPECT_EQ(lane.PopHead(), &d);
  lane.Remove(c);  // the tail
  EXPECT_EQ(Order(lane), (std::vector<const LaneEnemy*>{&a, &b}));
  EXPECT_EQ(lane.tail(), &b);
  EXPECT_EQ(d.lane(), nullptr);

  lane.PopHead();
  lane.PopHead();
  EXPECT_TRUE(lane.empty());
  EXPECT_EQ(lane.PopHead(), nullptr);
  EXPECT_EQ(lane.head(), nullptr);
  EXPECT_EQ(lane.tail(), nullptr);
}

TEST(Lane, AnEnemyIsInOneLaneAtATimeAndLeavesItWhenDestroyed) {
  StandInEnemy a, b;
  Lane left, right;
  left.PushBack(a);
  left.PushBack(b);
  // Moving the head to the other lane (a jumper's leap) unlinks it here first.
  right.PushFront(a);
  EXPECT_EQ(Order(left), (std::vector<const LaneEnemy*>{&b}));
  EXPECT_EQ(Order(right), (std::vector<const LaneEnemy*>{&a}));
  // Removing through the wrong lane changes nothing.
  left.Remove(a);
  EXPECT_EQ(right.size(), 1u);
  EXPECT_TRUE(right.Contains(a));
  // Inserting after an enemy of another lane puts it at the tail.
  StandInEnemy c;
  left.InsertAfter(&a, c);
  EXPECT_EQ(Order(left), (std::vector<const LaneEnemy*>{&b, &c}));
  {
    auto gone = std::make_unique<StandInEnemy>();
    left.InsertAfter(&b, *gone);
  }
  EXPECT_EQ(Order(left), (std::vector<const LaneEnemy*>{&b, &c}));
}

class LaneWalk : public ::testing::Test {
 protected:
  void SetUp() override { scene.Start(); }
  // One frame of `seconds` of the spawner's per-frame step.
  void Frame(float seconds = 0.25f) { scene.engine.StepWithDelta(seconds); }
  SpawnerScene scene;
  EnemySpawner& spawner() { return *scene.spawner; }
};

TEST_F(LaneWalk, SpeedFollowsTheTempoTheFactorAndDoubleTempo) {
  struct Case {
    float bpm;
    bool doubleTempo;
    float perSecond;
  };
  for (const Case& c : {Case{100, false, 30}, Case{150, false, 45}, Case{100, true, 60}, Case{150, true, 90}}) {
    SCOPED_TRACE(testing::Message() << c.bpm << " bpm, double " << c.doubleTempo);
    scene.bpm = c.bpm;
    scene.doubleTempo = c.doubleTempo;
    StandInEnemy& left = scene.PutInLane(spawner().leftLane, -200);
    StandInEnemy& right = scene.PutInLane(spawner().rightLane, 200);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(left.x(), -200 + c.perSecond * 0.25f);
    EXPECT_FLOAT_EQ(right.x(), 200 - c.perSecond * 0.25f);
    spawner().leftLane.Clear();
    spawner().rightLane.Clear();
  }
  GameTuning tuning;
  tuning.speedFactor = 2;
  spawner().tuning = &tuning;
  scene.bpm = 150;
  EXPECT_FLOAT_EQ(spawner().LaneSpeedScale(), 3);
  spawner().tuning = nullptr;
}

// With a visual offset the walk is drawn that much ahead: at the end of a
// frame (when the picture is made) each walking enemy stands where its walk
// takes it the offset later; the next frame walks on from where it stood, so
// the fight is the same as without the offset.
TEST_F(LaneWalk, TheVisualOffsetDrawsTheWalkAheadAndLeavesTheFightAlone) {
  struct Case {
    const char* what;
    float offset;  // seconds
    bool doubleTempo, paused;
    float shown;  // how far ahead the walkers are drawn
  };
  const Case cases[] = {
      {"no offset", 0, false, false, 0},
      {"100 ms", 0.1f, false, false, 3},
      {"100 ms in double tempo", 0.1f, true, false, 6},
      {"100 ms while paused", 0.1f, false, true, 0},
  };
  float& offset = scene.clock->visualOffset;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    offset = c.offset;
    scene.doubleTempo = c.doubleTempo;
    scene.paused = c.paused;
    StandInEnemy& left = scene.PutInLane(spawner().leftLane, -200);
    StandInEnemy& right = scene.PutInLane(spawner().rightLane, 200);
    StandInEnemy& sliding = scene.PutInLane(spawner().leftLane, -300);
    sliding.sliding = true;
    std::vector<float> drawn, fight;
    const auto drawing = scene.engine.beforeRender.Add([&](platform::Engine&) {
      drawn = {left.x(), right.x(), sliding.x()};
    });
    // Read as the frame's scripts read them (the spawner put them back first).
    const auto reading = scene.engine.afterInput.Add([&](platform::Engine&) { fight = {left.x(), right.x()}; });
    const float walked = c.paused ? 0.0f : (c.doubleTempo ? 60.0f : 30.0f) * 0.25f;
    Frame(0.25f);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[0], -200 + walked + c.shown);
    EXPECT_FLOAT_EQ(drawn[1], 200 - walked - c.shown);
    EXPECT_FLOAT_EQ(drawn[2], -300);  // a slide is drawn where it is
    Frame(0.25f);
    // The walk went on from where the enemies stood, not from their picture.
    ASSERT_EQ(fight.size(), 2u);
    EXPECT_FLOAT_EQ(fight[0], -200 + walked);
    EXPECT_FLOAT_EQ(fight[1], 200 - walked);
    EXPECT_FLOAT_EQ(drawn[0], -200 + 2 * walked + c.shown);
    scene.engine.beforeRender.Remove(drawing);
    scene.engine.afterInput.Remove(reading);
    spawner().leftLane.Clear();
    spawner().rightLane.Clear();
  }
  // Switched off and on again (which stops its routines), the spawner still draws the walk ahead.
  offset = 0.1f;
  scene.doubleTempo = scene.paused = false;
  spawner().gameObject().SetActive(false);
  spawner().gameObject().SetActive(true);
  StandInEnemy& left = scene.PutInLane(spawner().leftLane, -200);
  float drawn = 0;
  const auto drawing = scene.engine.beforeRender.Add([&](platform::Engine&) { drawn = left.x(); });
  Frame(0.25f);
  scene.engine.beforeRender.Remove(drawing);
  EXPECT_FLOAT_EQ(drawn, -200 + 7.5f + 3);
}

TEST_F(LaneWalk, SpacingPushesTheEnemyBehindOutwardsBeforeItWalks) {
  // Right lane: 3 apart, the front one wants 4 behind it, the back one 2 in front.
  StandInEnemy& front = scene.PutInLane(spawner().rightLane, 100, 0);
  StandInEnemy& back = scene.PutInLane(spawner().rightLane, 103, 0);
  front.boxBack = 4;
  back.boxForward = 2;
  Frame();
  EXPECT_FLOAT_EQ(front.x(), 100);
  EXPECT_FLOAT_EQ(back.x(), 104);

  // Left lane: the larger clearance counts, whichever enemy holds it; the
  // enemy behind then walks its own step.
  StandInEnemy& head = scene.PutInLane(spawner().leftLane, -100, 0);
  StandInEnemy& next = scene.PutInLane(spawner().leftLane, -102, 4);
  head.boxBack = 1;
  next.boxForward = 5;
  Frame(0.25f);
  EXPECT_FLOAT_EQ(next.x(), -105 + 1);
}

TEST_F(LaneWalk, AnEnemyThatOvertookItsPredecessorIsPutTenBehindIt) {
  StandInEnemy& head = scene.PutInLane(spawner().leftLane, -60, 0);
  StandInEnemy& behind = scene.PutInLane(spawner().leftLane, -40, 0);
  StandInEnemy& right = scene.PutInLane(spawner().rightLane, 60, 0);
  StandInEnemy& rightBehind = scene.PutInLane(spawner().rightLane, 50, 0);
  Frame();
  EXPECT_FLOAT_EQ(head.x(), -60);
  EXPECT_FLOAT_EQ(behind.x(), -70);
  EXPECT_FLOAT_EQ(right.x(), 60);
  EXPECT_FLOAT_EQ(rightBehind.x(), 70);
}

TEST_F(LaneWalk, ASlidingHeadStandsButTheEnemyBehindIsStillSpacedAgainstIt) {
  StandInEnemy& head = scene.PutInLane(spawner().leftLane, -50);
  StandInEnemy& behind = scene.PutInLane(spawner().leftLane, -52);
  head.sliding = true;
  head.boxBack = 10;
  Frame(0.25f);
  EXPECT_FLOAT_EQ(head.x(), -50);
  // Pushed out to the head's clearance, then its own step of 7.5.
  EXPECT_FLOAT_EQ(behind.x(), -60 + 7.5f);
  // A sliding enemy in the middle is skipped too; the one behind it still
  // measures against it, not against the head.
  head.sliding = false;
  behind.sliding = true;
  StandInEnemy& third = scene.PutInLane(spawner().leftLane, -30, 0);
  Frame(0.25f);
  EXPECT_FLOAT_EQ(behind.x(), -52.5f);
  EXPECT_FLOAT_EQ(third.x(), -62.5f);
}

TEST_F(LaneWalk, NothingMovesWhileTheGameIsPausedOrTheLanesStand) {
  StandInEnemy& enemy = scene.PutInLane(spawner().leftLane, -100);
  scene.paused = true;
  Frame();
  EXPECT_FLOAT_EQ(enemy.x(), -100);
  scene.paused = false;
  spawner().SetSpawnPaused(true, false);
  Frame();
  EXPECT_FLOAT_EQ(enemy.x(), -100);
  EXPECT_TRUE(spawner().spawnPaused);
  // Only the spawning stops: the lanes keep their speed.
  spawner().SetSpawnPaused(false, false);
  spawner().SetSpawnPaused(true, true);
  Frame();
  EXPECT_FLOAT_EQ(enemy.x(), -92.5f);
}

TEST_F(LaneWalk, SlowDownAndSpeedUpLastTheirBeatsAndALaterOneRestartsTheTimer) {
  GameTuning tuning;
  tuning.slowTimeBeats = 2;
  tuning.fastTimeBeats = 4;
  spawner().tuning = &tuning;
  scene.bpm = 120;  // half a second a beat
  spawner().slowLaneSpeed = 0.5f;
  spawner().fastLaneSpeed = 2;

  spawner().SlowLanes();
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 0.5f);
  for (int i = 0; i < 4; ++i) Frame(0.2f);  // 0.8 s of the 1 s
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 0.5f);
  spawner().SpeedUpLanes();  // replaces the slow-down: 2 s from now
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 2);
  for (int i = 0; i < 5; ++i) Frame(0.2f);
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 2);
  for (int i = 0; i < 6; ++i) Frame(0.2f);
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 1);
  spawner().tuning = nullptr;
}

TEST_F(LaneWalk, AFreezeHoldsUntilTheSecondBeatTickAndIgnoresSlowDowns) {
  spawner().SlowLanes();
  spawner().FreezeLanes();
  EXPECT_TRUE(spawner().AreLanesFrozen());
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 0);
  spawner().SlowLanes();
  spawner().SpeedUpLanes();
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 0);
  // The slow-down's timer was stopped by the freeze: it cannot thaw the lanes.
  for (int i = 0; i < 20; ++i) Frame(0.3f);
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 0);
  spawner().OnBeat();
  EXPECT_TRUE(spawner().AreLanesFrozen());
  spawner().ThawLanesTick();
  EXPECT_FALSE(spawner().AreLanesFrozen());
  EXPECT_FLOAT_EQ(spawner().laneSpeed, 1);
}

TEST_F(LaneWalk, PositionStampsListBothLanesHeadFirstAndPutEnemiesBack) {
  StandInEnemy& a = scene.PutInLane(spawner().leftLane, -40);
  StandInEnemy& b = scene.PutInLane(spawner().leftLane, -80);
  StandInEnemy& c = scene.PutInLane(spawner().rightLane, 70);
  a.replayId = "a";
  b.replayId = "b";
  c.replayId = "c";
  EXPECT_EQ(spawner().TakePositionStamp(),
            (std::vector<PositionStamp>{{"a", -40}, {"b", -80}, {"c", 70}}));

  platform::LogCapture log;
  spawner().ApplyPositionStamp({{"c", 55}, {"nobody", 1}, {"a", -33}});
  EXPECT_FLOAT_EQ(c.x(), 55);
  EXPECT_FLOAT_EQ(a.x(), -33);
  EXPECT_FLOAT_EQ(b.x(), -80);
  EXPECT_TRUE(log.Contains("APPLY POS STAMP ERROR: no enemy found nobody"));
  EXPECT_EQ(log.Count("APPLY POS STAMP ERROR"), 1u);
}

}  // namespace
}  // namespace bb
