/*
 * Checks on which frame a routine goes on after each kind of wait, and what ends it early. Most
 * tests follow one pattern: step the engine once so that the start falls on frame 1, start a
 * routine on a Recorder, step further and compare the recorded frame numbers. A routine runs
 * inside StartRoutine up to its first wait, which is why a mark before any wait carries the
 * starting frame. Lifetime is followed separately, through a counter that a routine's own locals
 * raise and lower.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace bb::platform {
namespace {

// Records the frame on which each step of a routine runs.
class Recorder : public Behaviour {
 public:
  // One entry per Mark, in call order, so two steps on the same frame show as a repeated number.
  std::vector<std::int64_t> frames;
  void Mark() { frames.push_back(Time::frameCount()); }
};

Routine WaitSecondsThenMark(Recorder* r, float seconds) {
  r->Mark();
  co_await WaitSeconds(seconds);
  r->Mark();
}

Routine RealtimeThenMark(Recorder* r, float seconds) {
  r->Mark();
  co_await WaitSecondsRealtime(seconds);
  r->Mark();
}

// At 30 fps a wait of 0.5 s is 15 frames, so a start on frame 1 resumes on frame 16; at half speed
// the same scaled wait takes 30 frames and resumes on 31. A negative resumeFrame means that the
// routine must still be waiting at the end of the test.
struct WaitCase {
  float timeScale;
  float seconds;
  bool realtime;
  std::int64_t resumeFrame;  // started on frame 1 at 30 fps
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of WaitCase; it makes
// a failing case readable.
void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << (c.realtime ? "realtime " : "scaled ") << c.seconds << " s at time scale " << c.timeScale;
}

class RoutineTiming : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineTiming, ResumesOnTheFrameTheWaitImplies) {
  const WaitCase c = GetParam();
  Engine engine;
  auto* rec = engine.CreateObject("r")->AddComponent<Recorder>();
  engine.timeScale = c.timeScale;
  engine.Step();  // frame 1
  if (c.realtime) {
    rec->StartRoutine(RealtimeThenMark(rec, c.seconds));
  } else {
    rec->StartRoutine(WaitSecondsThenMark(rec, c.seconds));
  }
  // Far beyond the latest expected frame, 31, so that a wait that should never end gets a fair
  // chance to end wrongly.
  engine.StepFrames(200);
  if (c.resumeFrame < 0) {
    EXPECT_EQ(rec->frames, (std::vector<std::int64_t>{1}));
  } else {
    EXPECT_EQ(rec->frames, (std::vector<std::int64_t>{1, c.resumeFrame}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    At30Fps, RoutineTiming,
    ::testing::Values(WaitCase{1.0f, 0.5f, false, 16},   // 15 frames later
                      WaitCase{1.0f, 1.0f, false, 31},
                      WaitCase{1.0f, 0.0f, false, 2},    // never the same frame
                      WaitCase{1.0f, 0.01f, false, 2},
                      WaitCase{0.5f, 0.5f, false, 31},   // half speed: twice the frames
                      WaitCase{0.0f, 0.5f, false, -1},   // frozen time never ends a scaled wait
                      WaitCase{0.0f, 0.5f, true, 16},    // but real time goes on
                      WaitCase{0.5f, 1.0f, true, 31}));

Routine Steps(Recorder* r) {
  r->Mark();
  co_await NextFrame();
  r->Mark();
  co_await EndOfFrame();
  r->Mark();
  co_await EndOfFrame();
  r->Mark();
}

TEST(Routine, NextFrameAndEndOfFrame) {
  Engine engine;
  auto* rec = engine.CreateObject("r")->AddComponent<Recorder>();
  engine.Step();
  rec->StartRoutine(Steps(rec));
  engine.StepFrames(5);
  // Next frame is frame 2; its end of frame is also frame 2, the next end of frame is frame 3.
  EXPECT_EQ(rec->frames, (std::vector<std::int64_t>{1, 2, 2, 3}));
}

Routine Child(Recorder* r, int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  r->Mark();
}

Routine Parent(Recorder* r) {
  co_await WaitFor(Child(r, 3));
  r->Mark();
  co_await WaitFor(Child(r, 0));  // finishes at once: no frame lost
  r->Mark();
}

TEST(Routine, WaitForAnotherRoutineResumesWhenItEnds) {
  Engine engine;
  auto* rec = engine.CreateObject("r")->AddComponent<Recorder>();
  engine.Step();
  rec->StartRoutine(Parent(rec));
  engine.StepFrames(10);
  // The first child passes frames 2, 3 and 4 and marks on 4, and its parent goes on in that same
  // frame. The second child has no wait at all, so its mark and the parent's last one also fall on
  // 4.
  EXPECT_EQ(rec->frames, (std::vector<std::int64_t>{4, 4, 4, 4}));
}

TEST(Routine, WaitUntilChecksEachFrameAfterUpdate) {
  Engine engine;
  auto* rec = engine.CreateObject("r")->AddComponent<Recorder>();
  bool flag = false;
  engine.Step();
  // The pointers are parameters, not captures: a coroutine copies its parameters into its own
  // frame, while captures would live in this temporary lambda and be gone by the time the routine
  // resumes.
  rec->StartRoutine([](Recorder* r, bool* f) -> Routine {
    co_await WaitUntil([f] { return *f; });
    r->Mark();
  }(rec, &flag));
  engine.StepFrames(3);
  EXPECT_TRUE(rec->frames.empty());
  flag = true;
  // Frames 2 to 4 passed with the flag down, so this is frame 5, the first one that can see it
  // raised.
  engine.Step();
  EXPECT_EQ(rec->frames, (std::vector<std::int64_t>{5}));
}

Routine Forever(Recorder* r, int* alive) {
  // The loop has no way out, so the destructor runs only when the routine is destroyed from
  // outside while it waits. That makes the counter tell how many of these routines still hold
  // their locals.
  struct Guard {
    int* n;
    ~Guard() { --*n; }
  } g{alive};
  ++*alive;
  for (;;) {
    co_await NextFrame();
    r->Mark();
  }
}

TEST(Routine, StopEndsOneAndStopAllEndsEveryOne) {
  Engine engine;
  auto* rec = engine.CreateObject("r")->AddComponent<Recorder>();
  int alive = 0;
  engine.Step();
  auto a = rec->StartRoutine(Forever(rec, &alive));
  rec->StartRoutine(Forever(rec, &alive));
  EXPECT_EQ(alive, 2);
  engine.Step();
  EXPECT_EQ(rec->frames.size(), 2u);
  rec->StopRoutine(a);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_EQ(alive, 1);  // the routine's locals are destroyed with it
  engine.Step();
  // Two marks came from the first step and one more from the routine left running.
  EXPECT_EQ(rec->frames.size(), 3u);
  rec->StopAllRoutines();
  EXPECT_EQ(alive, 0);
  engine.StepFrames(3);
  EXPECT_EQ(rec->frames.size(), 3u);
}

TEST(Routine, DeactivatingOrDestroyingTheOwnerEndsItsRoutines) {
  Engine engine;
  int alive = 0;
  auto* a = engine.CreateObject("a")->AddComponent<Recorder>();
  auto* parent = engine.CreateObject("parent");
  auto* b = engine.CreateObject("b", parent)->AddComponent<Recorder>();
  engine.Step();
  a->StartRoutine(Forever(a, &alive));
  b->StartRoutine(Forever(b, &alive));
  ASSERT_EQ(alive, 2);
  parent->SetActive(false);  // deactivating a parent reaches the child's scripts
  EXPECT_EQ(alive, 1);
  engine.Destroy(&a->gameObject());
  // The count is read only after a step, since destroying an object is not expected to have taken
  // effect right at the call.
  engine.Step();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST(Routine, CannotStartOnAnInactiveObject) {
  Engine engine;
  auto* o = engine.CreateObject("off");
  auto* rec = o->AddComponent<Recorder>();
  o->SetActive(false);
  LogCapture log;
  int alive = 0;
  auto h = rec->StartRoutine(Forever(rec, &alive));
  EXPECT_FALSE(h.IsRunning());
  // No routine body is left holding its locals: a refused start leaves nothing behind.
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(log.Contains("inactive"));
}

Routine StopsItself(Recorder* r) {
  r->Mark();
  r->StopAllRoutines();  // takes effect at the next wait
  r->Mark();
  co_await NextFrame();
  r->Mark();
}

TEST(Routine, StoppingItselfEndsAtTheNextWait) {
  Engine engine;
  auto* rec = engine.CreateObject("r")->AddComponent<Recorder>();
  engine.Step();
  rec->StartRoutine(StopsItself(rec));
  engine.StepFrames(3);
  EXPECT_EQ(rec->frames, (std::vector<std::int64_t>{1, 1}));
}

class Physics : public Behaviour {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST(Routine, PhysicsStepsFollowScaledTime) {
  Engine engine;
  auto* p = engine.CreateObject("p")->AddComponent<Physics>();
  engine.fixedDeltaTime = 0.02f;
  engine.StepFrames(31);  // a little over one second at 30 fps
  // 31 frames make 31 / 30 = 1.033 s, and 1.033 / 0.02 = 51.67, of which the 51 whole steps have
  // run.
  EXPECT_EQ(p->steps, 51);
  int resumed = 0;
  p->StartRoutine([](int* n) -> Routine {
    co_await NextPhysicsStep();
    ++*n;
    co_await NextPhysicsStep();
    ++*n;
  }(&resumed));
  engine.Step();  // 1/30 s holds one or two physics steps
  EXPECT_GE(resumed, 1);
  engine.Step();
  EXPECT_EQ(resumed, 2);
}

Routine FailsAfterAFrame(bool badAlloc) {
  co_await NextFrame();
  if (badAlloc) throw std::bad_alloc();
  throw std::runtime_error("the cache is a folder");
}

// Takes the handle by value, so the routine keeps its own copy for as long as it waits.
Routine WaitsForIt(RoutineHandle handle, bool* resumed) {
  co_await WaitFor(handle);
  *resumed = true;
}

// A routine that throws ends, and whoever holds its handle or waits for it
// learns that it failed and why.
TEST(Routine, AFailingRoutineReportsItsFailure) {
  struct Case {
    bool badAlloc;
    const char* failure;
  };
  // The text for std::bad_alloc is a fixed one, as what() of that exception differs between
  // standard libraries.
  for (const Case c : {Case{false, "the cache is a folder"}, Case{true, "not enough memory"}}) {
    Engine engine;
    LogCapture log;
    auto* rec = engine.CreateObject("r")->AddComponent<Recorder>();
    const RoutineHandle failing = rec->StartRoutine(FailsAfterAFrame(c.badAlloc));
    bool resumed = false;
    // Started while the other routine still runs, so the wait is a real one. The failure ends the
    // wait normally and is not thrown on into the waiter, which therefore reaches its last line.
    rec->StartRoutine(WaitsForIt(failing, &resumed));
    EXPECT_TRUE(failing.IsRunning());
    EXPECT_FALSE(failing.Failed());
    engine.StepFrames(2);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_TRUE(failing.Failed());
    EXPECT_EQ(failing.Failure(), c.failure);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(log.Contains(std::string("routine failed: ") + c.failure));
  }
}

}  // namespace
}  // namespace bb::platform
