/*
 * Drives a bare Engine frame by frame and checks what behaviours, scenes, templates, input and
 * time look like after each step. Small behaviours declared here record their hooks, count their
 * destructions or read input from inside a frame, so the order of events can be compared with an
 * exact list. The order of calls matters throughout: changes made between frames are set against
 * changes made during one, and input that is queued counts from the step that follows. Static
 * state, such as the hook list and the destruction counter, outlives an engine and is set up again
 * by the test that reads it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/single_instance.h"

namespace bb::platform {
namespace {

// Points at the running fixture's list and is null outside a HookTest, which makes Note do nothing
// there.
std::vector<std::string>* gHooks = nullptr;

class Hooks : public Behaviour {
 public:
  explicit Hooks(std::string tag) : tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  // Writes "tag.hook", such as "a.Awake", so that one list shows how the hooks of several objects
  // interleave.
  void Note(const char* hook) {
    if (gHooks) gHooks->push_back(tag_ + "." + hook);
  }
  std::string tag_;
};

class HookTest : public ::testing::Test {
 protected:
  void SetUp() override { gHooks = &hooks; }
  void TearDown() override { gHooks = nullptr; }
  std::vector<std::string> hooks;
};

TEST_F(HookTest, LifecycleInOrderAndUpdatesInCreationOrder) {
  Engine engine;
  engine.CreateObject("a")->AddComponent<Hooks>("a");
  auto* b = engine.CreateObject("b");
  b->AddComponent<Hooks>("b");
  EXPECT_EQ(hooks, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  hooks.clear();
  engine.Step();
  // Start waits for the first frame, and both Starts run before either Update: a.Start, b.Start,
  // then a.Update, b.Update.
  EXPECT_EQ(hooks, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
  hooks.clear();
  // SetActive calls OnDisable and OnEnable at once, not at the next step. Start does not run a
  // second time when b comes back.
  b->SetActive(false);
  engine.Step();
  b->SetActive(true);
  engine.Destroy(b);  // removed at the end of the next frame
  engine.Step();
  // b is no longer updated once it is marked for destruction.
  EXPECT_EQ(hooks, (std::vector<std::string>{"b.OnDisable", "a.Update", "b.OnEnable", "a.Update", "b.OnDisable",
                                             "b.OnDestroy"}));
}

// The child's own flag stays on, but its inactive parent holds back even Awake. The component
// added meanwhile gets its whole start-up, from Awake to the first Update, once the parent is
// switched on.
TEST_F(HookTest, InactiveObjectsWakeWhenFirstActivated) {
  Engine engine;
  auto* parent = engine.CreateObject("parent");
  parent->SetActive(false);
  auto* child = engine.CreateObject("child", parent);
  child->AddComponent<Hooks>("c");
  EXPECT_TRUE(hooks.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  engine.Step();
  EXPECT_TRUE(hooks.empty());
  parent->SetActive(true);
  engine.Step();
  EXPECT_EQ(hooks, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update"}));
}

// Scale comes first, then rotation, then the parent's position: (1, 0) doubles to (2, 0), turns by
// 90 degrees to (0, 2) and moves to (10, 2). Setting a world position runs this backwards: (10,
// -4) less (10, 0) is (0, -4), turned back it is (-4, 0), and halved it is (-2, 0).
TEST(Transform, WorldPositionFollowsParentScaleAndRotation) {
  Engine engine;
  auto* parent = engine.CreateObject("p");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localScale = {2, 2, 1};
  parent->transform().localRotation = 90;
  auto* child = engine.CreateObject("c", parent);
  child->transform().localPosition = {1, 0, 0};
  const Vec3 w = child->WorldPosition();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  child->SetWorldPosition({10, -4, 0});
  EXPECT_NEAR(child->transform().localPosition.x, -2, 1e-4);
  EXPECT_NEAR(child->transform().localPosition.y, 0, 1e-4);
}

class Manager : public SingleInstance<Manager> {
 public:
  int value = 0;
  void Awake() override {
    // A second Manager fails to claim the instance and must return here, or it would be marked
    // persistent too and outlive its scene.
    if (!ClaimInstance()) return;
    DontDestroyOnLoad(&gameObject());
  }
};

class Counter : public Behaviour {
 public:
  // Shared by all Counters of the process, so a test that reads it has to set it to 0 first.
  static inline int destroyed = 0;
  void OnDestroy() override { ++destroyed; }
};

TEST(Scenes, ChangeKeepsPersistentObjectsAndDestroysTheRest) {
  Engine engine;
  int builtB = 0;
  engine.RegisterScene("A", [](Engine& e) {
    e.CreateObject("manager")->AddComponent<Manager>()->value = 7;
    auto* level = e.CreateObject("level");
    level->AddComponent<Counter>();
    // The child has its own Counter, so the expected count of 2 proves that destroying the level
    // takes its children along.
    e.CreateObject("child", level)->AddComponent<Counter>();
  });
  engine.RegisterScene("B", [&](Engine& e) {
    ++builtB;
    e.CreateObject("manager")->AddComponent<Manager>();  // the scene's own copy
  });
  Counter::destroyed = 0;
  engine.LoadScene("A");
  engine.Step();
  ASSERT_NE(Manager::Instance, nullptr);
  // Kept to show that the surviving instance is this very object and not the copy scene B builds.
  Manager* first = Manager::Instance;
  // Outside a frame the change takes effect at once: B is the active scene before the next step.
  engine.LoadScene("B");
  EXPECT_EQ(engine.activeScene(), "B");
  engine.Step();  // the duplicate destroys itself at the end of this frame
  EXPECT_EQ(builtB, 1);
  EXPECT_EQ(Counter::destroyed, 2);
  EXPECT_EQ(Manager::Instance, first);
  // The copy in B starts with value 0, so 7 can only come from the first manager.
  EXPECT_EQ(Manager::Instance->value, 7);
  EXPECT_EQ(engine.Find("level"), nullptr);
  EXPECT_EQ(engine.ObjectCount(), 1u);
}

TEST(Scenes, LoadDuringAFrameHappensAtItsEnd) {
  Engine engine;
  engine.RegisterScene("A", [](Engine& e) { e.CreateObject("a"); });
  engine.RegisterScene("B", [](Engine& e) { e.CreateObject("b"); });
  engine.LoadScene("A");
  class Loader : public Behaviour {
   public:
    bool sawA = false;
    void Update() override {
      // Called in the middle of a frame, so the objects of A must still be there on the next line.
      // A swap at this point would destroy objects while the frame is still running through them.
      gameObject().engine().LoadScene("B");
      sawA = gameObject().engine().Find("a") != nullptr;
    }
  };
  auto* loader = engine.CreateObject("loader")->AddComponent<Loader>();
  // The loader would otherwise go with scene A, and reading loader->sawA after the step would
  // touch a destroyed component.
  DontDestroyOnLoad(&loader->gameObject());
  engine.Step();
  EXPECT_TRUE(loader->sawA);
  EXPECT_NE(engine.Find("b"), nullptr);
  EXPECT_EQ(engine.Find("a"), nullptr);
}

TEST(Scenes, BackgroundLoadReportsProgressThenSwaps) {
  Engine engine;
  // The preload below blocks until release is set by this thread, so it has to run on another one.
  // Run inline it would never return.
  engine.workers().SetInline(false);
  std::atomic<bool> release{false};
  SceneDefinition big;
  big.preload = [&](const std::function<void(float)>& progress) {
    progress(0.5f);
    while (!release) std::this_thread::yield();
  };
  big.build = [](Engine& e) { e.CreateObject("big"); };
  engine.RegisterScene("Big", big);
  auto op = engine.LoadSceneAsync("Big");
  std::vector<float> seen;
  // While the preload is held back, frames must go on and the scene must not be built, whatever
  // progress is reported.
  for (int i = 0; i < 5; ++i) {
    engine.Step();
    seen.push_back(op->progress);
  }
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(engine.Find("big"), nullptr);
  release = true;
  // The worker needs real time to finish, so the wait is a bounded poll: at most 100 steps with 1
  // ms between them, then the assertion fails instead of hanging.
  for (int i = 0; i < 100 && !op->isDone; ++i) {
    engine.Step();
    seen.push_back(op->progress);
    if (!op->isDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(op->isDone);
  EXPECT_NE(engine.Find("big"), nullptr);
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  // Progress may stand still between frames but must not go back, and it stays within 0 to 1.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  for (float p : seen) {
    EXPECT_GE(p, 0.0f);
    EXPECT_LE(p, 1.0f);
  }
}

TEST(Scenes, UnknownSceneIsLoggedAndIgnored) {
  Engine engine;
  engine.RegisterScene("A", [](Engine& e) { e.CreateObject("a"); });
  engine.LoadScene("A");
  engine.LoadScene("Nowhere");
  EXPECT_EQ(engine.activeScene(), "A");
  auto op = engine.LoadSceneAsync("Nowhere");
  // An unknown name gives an operation that is already done, so code that waits for isDone does
  // not wait forever.
  EXPECT_TRUE(op->isDone);
}

TEST(Templates, InstantiateBuildsAFreshCopy) {
  Engine engine;
  engine.RegisterTemplate("Kappa", [](Engine& e, GameObject* parent) {
    auto* o = e.CreateObject("Kappa", parent);
    o->AddComponent<Counter>();
    return o;
  });
  auto* a = engine.Instantiate("Kappa");
  auto* b = engine.Instantiate("Kappa");
  EXPECT_NE(a, b);
  EXPECT_NE(a->GetComponent<Counter>(), nullptr);
  // A name without a template gives null, which callers of Instantiate have to expect.
  EXPECT_EQ(engine.Instantiate("Nope"), nullptr);
}

TEST(Input, QueuedKeysTakeEffectOnTheNextFrame) {
  Engine engine;
  // A tap queues both the press and the release, yet they are spread over two frames: down and
  // held on the first, up on the second. If both were applied together, GetKey would never show
  // the key as held.
  engine.input().Tap("LeftArrow");
  EXPECT_FALSE(engine.input().GetKeyDown("LeftArrow"));
  engine.Step();
  EXPECT_TRUE(engine.input().GetKeyDown("LeftArrow"));
  EXPECT_TRUE(engine.input().GetKey("LeftArrow"));
  engine.Step();
  EXPECT_FALSE(engine.input().GetKeyDown("LeftArrow"));
  EXPECT_FALSE(engine.input().GetKey("LeftArrow"));
  EXPECT_TRUE(engine.input().GetKeyUp("LeftArrow"));
  engine.Step();
  EXPECT_FALSE(engine.input().GetKeyUp("LeftArrow"));
}

// A backend whose events arrive while the engine polls: the key pressed on a
// frame is down on that frame.
class PressingBackend : public Backend {
 public:
  double BeginFrame(Engine&) override { return 1.0 / 60.0; }
  void PollInput(Engine& engine) override {
    // Counted before the comparison, so polls equals the number of the current frame, starting at
    // 1.
    ++polls;
    if (polls == pressOn) engine.input().QueueKeyDown("Space");
    if (polls == pressOn + 1) engine.input().QueueKeyUp("Space");
  }
  int polls = 0;
  int pressOn = 3;
};

TEST(Input, AnEventPolledInAFrameIsSeenInThatFrame) {
  auto owned = std::make_unique<PressingBackend>();
  // The engine takes ownership of the backend; this plain pointer stays usable as long as the
  // engine lives.
  PressingBackend* backend = owned.get();
  Engine engine(std::move(owned));
  std::vector<std::int64_t> downOn;
  class Reader : public Behaviour {
   public:
    // Set right after the component is added and before the first step, so Update does not meet
    // the null.
    std::vector<std::int64_t>* downOn = nullptr;
    void Update() override {
      if (gameObject().engine().input().GetKeyDown("Space")) downOn->push_back(Time::frameCount());
    }
  };
  engine.CreateObject("reader")->AddComponent<Reader>()->downOn = &downOn;
  engine.StepFrames(6);
  ASSERT_EQ(backend->polls, 6);
  EXPECT_EQ(downOn, std::vector<std::int64_t>{3});
}

TEST(Input, APressKeepsItsEventTimeForTheFrameItIsSeenIn) {
  Engine engine;
  engine.input().QueueKeyDown("A", 12.25);
  engine.input().QueueGamepadAdded(3, "Pad");
  engine.Step();
  EXPECT_EQ(engine.input().pressTime(), 12.25);
  engine.input().QueueGamepadButton(3, "A", true, 12.5);
  engine.input().QueueKeyDown("B");  // not stamped: the stamped one stays the latest
  engine.Step();
  EXPECT_EQ(engine.input().pressTime(), 12.5);
  engine.Step();
  // A frame without a stamped press reports a time below 0, which keeps the press of an earlier
  // frame from being taken for a new one.
  EXPECT_LT(engine.input().pressTime(), 0);
}

// Every kind of press carries its event's time; a touch that only moves or
// lifts, a release and an unstamped press do not.
TEST(Input, TouchesAndClicksKeepTheirEventTimeLikeKeys) {
  struct Case {
    const char* what;
    void (*queue)(Input&);
    double expected;  // below 0: no stamped press this frame
  };
  const Case cases[] = {
      {"a touch begins", [](Input& in) { in.QueueTouch(4, TouchPhase::Began, {10, 20}, 7.5); }, 7.5},
      {"a click", [](Input& in) { in.QueueMouseButton(0, true, {10, 20}, 7.25); }, 7.25},
      {"two fingers, the later counts",
       [](Input& in) {
         // The later time is queued first, so taking simply the last event in the queue would give
         // 7.5 and fail.
         in.QueueTouch(1, TouchPhase::Began, {10, 20}, 7.75);
         in.QueueTouch(2, TouchPhase::Began, {30, 20}, 7.5);
       },
       7.75},
      {"an unstamped touch", [](Input& in) { in.QueueTouch(4, TouchPhase::Began, {10, 20}); }, -1},
      {"a click released", [](Input& in) { in.QueueMouseButton(0, false, {10, 20}, 7.25); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    c.queue(engine.input());
    engine.Step();
    if (c.expected < 0) {
      EXPECT_LT(engine.input().pressTime(), 0);
    } else {
      EXPECT_EQ(engine.input().pressTime(), c.expected);
    }
  }
  // A finger that moves and lifts after it began is no new press.
  Engine engine;
  engine.input().QueueTouch(4, TouchPhase::Began, {10, 20}, 7.5);
  engine.Step();
  engine.input().QueueTouch(4, TouchPhase::Moved, {12, 20}, 7.6);
  engine.input().QueueTouch(4, TouchPhase::Ended, {12, 20}, 7.7);
  engine.Step();
  // A lifted finger is still listed in the frame in which it ends. Moved and Ended arrived
  // together, and the last phase is the one kept.
  ASSERT_EQ(engine.input().touchCount(), 1);
  EXPECT_EQ(engine.input().touches()[0].phase, TouchPhase::Ended);
  EXPECT_LT(engine.input().pressTime(), 0);
}

TEST(Time, DeltaTimeScalesAndIsCapped) {
  Engine engine;
  engine.timeScale = 0.5f;
  engine.Step();
  // A step is 1/30 s; at half speed deltaTime is 1/60 s, while the unscaled time stays as it was.
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 30.0f);
  engine.timeScale = 1.0f;
  engine.StepWithDelta(2.0);  // a long hitch
  // The 2 s frame is cut to 1/3 s, so game code does not have to cope with one huge jump.
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
  EXPECT_EQ(Time::frameCount(), 2);
}

}  // namespace
}  // namespace bb::platform
