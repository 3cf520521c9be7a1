/*
 * Drives the animator through small JSON clips and a graph, and checks the poses, events and state
 * changes that come out. The fixture writes the files to a temporary resource folder, builds a
 * figure and records the animator's two signals in lists. Tests set parameters or call Play, move
 * time with Advance or engine frames, then read sprites, transforms and those lists. Recorded
 * events pile up across Advance calls, so a test clears a list when it wants one stretch alone. A
 * last test feeds broken JSON straight to the parsers, without the fixture.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "support/temp_folder.h"

namespace bb::platform {
namespace {

// A figure with an arm and a head, and a graph: "idle" loops, "punch" plays
// once and goes back to idle at its end; int, bool and trigger parameters.
class AnimatorTest : public ::testing::Test {
 protected:
  // The order matters: the resource folder is switched and the files written before the Animator
  // is added, because the graph and clips are named by paths relative to that folder, without
  // ".json". The old folder is kept for TearDown.
  void SetUp() override {
    previous = Paths::ResourcesFolder();
    Paths::SetResourcesFolder(dir.path());
    Write("anim/idle.json", R"({"length": 1.0, "loop": true,
      "tracks": [{"path": "body/arm", "property": "rotation", "keys": [[0, 0], [0.5, 40], [1, 0]]},
                 {"path": "body/head", "property": "picture", "keys": [[0, "head"], [0.8, "head_blink"]]}],
      "events": [{"time": 0, "name": "IdleStart"}, {"time": 0.5, "name": "IdleMiddle"}]})");
    // The arm's last key is at 0.2 s, half the clip, while the colour keys span all 0.4 s, so the
    // two tracks can be told apart at the midpoint.
    Write("anim/punch.json", R"({"length": 0.4, "loop": false,
      "tracks": [{"path": "body/arm", "property": "rotation", "keys": [[0, 0], [0.2, 90]]},
                 {"path": "body", "property": "color", "keys": [[0, [1, 0, 0, 1]], [0.4, [1, 1, 1, 0.5]]]}],
      "events": [{"time": 0.2, "name": "Hit"}]})");
    // The default of -1 keeps the any-state transition to punch quiet until a test sets 1.
    // "exitTime" counts in clip lengths, so 1 means the full 0.4 s of punch. "wave" reuses the
    // idle clip at double speed and so lasts 0.5 s.
    Write("anim/graph.json", R"({
      "parameters": [{"name": "animationNumber", "type": "int", "default": -1},
                     {"name": "Show", "type": "bool"}, {"name": "startTrigger", "type": "trigger"}],
      "default": "idle",
      "states": [{"name": "idle", "clip": "anim/idle"}, {"name": "punch", "clip": "anim/punch"},
                 {"name": "wave", "clip": "anim/idle", "speed": 2}],
      "transitions": [{"from": "*", "to": "punch", "when": [["animationNumber", "==", 1]]},
                      {"from": "idle", "to": "wave", "when": [["startTrigger"], ["Show", "==", true]]},
                      {"from": "punch", "to": "idle", "exitTime": 1}]})");
    root = engine.CreateObject("figure");
    body = engine.CreateObject("body", root);
    body->AddComponent<Sprite>("body");
    arm = engine.CreateObject("arm", body);
    arm->AddComponent<Sprite>("arm");
    head = engine.CreateObject("head", body)->AddComponent<Sprite>("head");
    animator = root->AddComponent<Animator>("anim/graph");
    animator->animationEvent.Add([this](const std::string& e) { events.push_back(e); });
    animator->stateEnded.Add([this](const std::string& s) { ended.push_back(s); });
  }
  void TearDown() override { Paths::SetResourcesFolder(previous); }
  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(Files::WriteAtomic(dir / name, std::string_view(text)));
  }

  // Declared before the engine, so it is destroyed after it: the files outlast the objects that
  // were built from them.
  test::TempFolder dir;
  fs::path previous;
  Engine engine;  // 30 frames per second
  GameObject *root = nullptr, *body = nullptr, *arm = nullptr;
  Sprite* head = nullptr;
  Animator* animator = nullptr;
  std::vector<std::string> events, ended;
};

TEST_F(AnimatorTest, TheDefaultStateLoopsPosingThePartsAndAnnouncingItsEvents) {
  ASSERT_EQ(animator->currentState(), "idle");
  animator->Advance(0.25f);
  EXPECT_FLOAT_EQ(arm->transform().localRotation, 20.0f);  // halfway to the 40 of 0.5 s
  EXPECT_EQ(head->picture, "head");
  animator->Advance(0.6f);  // 0.85 s: the swap at 0.8 holds
  EXPECT_EQ(head->picture, "head_blink");
  EXPECT_EQ(events, (std::vector<std::string>{"IdleStart", "IdleMiddle"}));
  animator->Advance(0.4f);  // round two begins at 1.0
  EXPECT_EQ(ended, (std::vector<std::string>{"idle"}));
  EXPECT_EQ(events.back(), "IdleStart");
  // Finished rounds stay in the count: 0.25 + 0.6 + 0.4 = 1.25 s of a 1 s clip. The pose uses only
  // the remainder, 0.25 s, which is why the head is back to its first picture.
  EXPECT_NEAR(animator->normalizedTime(), 1.25f, 1e-5);
  EXPECT_EQ(head->picture, "head");
}

TEST_F(AnimatorTest, AnIntegerSendsItToAOneShotThatEndsOnceAndReturns) {
  animator->SetInteger("animationNumber", 1);
  animator->Advance(0.1f);
  ASSERT_EQ(animator->currentState(), "punch");
  // Cleared while punch runs, or the any-state transition would match again as soon as idle
  // returns.
  animator->SetInteger("animationNumber", 0);
  // The step that took the transition left punch at time 0, so this one brings it to exactly 0.2
  // s. The arm is on its last key, "Hit" counts although it lies on the edge of the step, and the
  // colour is at 0.2 / 0.4 = 0.5.
  animator->Advance(0.2f);
  EXPECT_FLOAT_EQ(arm->transform().localRotation, 90.0f);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Hit"), 1);
  const Color c = body->GetComponent<Sprite>()->color;
  EXPECT_NEAR(c.g, 0.5f, 1e-5);  // colour halfway from red to half-clear white
  EXPECT_NEAR(c.a, 0.75f, 1e-5);
  animator->Advance(0.05f);  // 0.35 s of 0.4
  EXPECT_TRUE(ended.empty());
  animator->Advance(0.1f);  // past the end: announced once, and the exit time is taken
  animator->Advance(0.1f);
  // Idle is missing from the list because it was left by a transition after 0.1 s: only a state
  // that reaches its end is announced.
  EXPECT_EQ(ended, (std::vector<std::string>{"punch"}));
  EXPECT_EQ(animator->currentState(), "idle");
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnTarget) {
  animator->SetInteger("animationNumber", 1);
  animator->Advance(0.05f);
  animator->Advance(0.1f);
  animator->Advance(0.1f);
  // Still the same run of "punch": the held parameter did not start it again.
  EXPECT_EQ(animator->currentState(), "punch");
  // The first 0.05 s went to idle, so punch has run 0.1 + 0.1 = 0.2 s of 0.4. A restart would show
  // a smaller value.
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5);
}

// Both conditions of the idle to wave transition must hold in the same step. A trigger that finds
// "Show" false stays set for later steps, and taking the transition clears it.
TEST_F(AnimatorTest, ATriggerWaitsForItsTransitionAndIsUsedUp) {
  animator->SetTrigger("startTrigger");
  animator->Advance(0.1f);
  EXPECT_EQ(animator->currentState(), "idle");  // "Show" is still false
  animator->SetBool("Show", true);
  animator->Advance(0.1f);
  EXPECT_EQ(animator->currentState(), "wave");
  animator->Play("idle");
  animator->Advance(0.1f);
  EXPECT_EQ(animator->currentState(), "idle");  // the trigger went with the first transition
  // "Show" is still true, so this trigger alone would lead to wave on the next step; the reset has
  // to withdraw it first.
  animator->SetTrigger("startTrigger");
  animator->ResetTrigger("startTrigger");
  animator->Advance(0.1f);
  EXPECT_EQ(animator->currentState(), "idle");
}

TEST_F(AnimatorTest, PlayStartsAStateFromItsStartAndSpeedsScaleTime) {
  animator->Advance(0.7f);
  events.clear();
  animator->Play("idle");  // from its start again: the start event comes again
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
  // Play poses the parts at once, with no Advance between: at 0.7 s the arm stood at 24, on its
  // way from 40 back to 0.
  EXPECT_FLOAT_EQ(arm->transform().localRotation, 0.0f);
  animator->Advance(0.01f);
  EXPECT_EQ(events, (std::vector<std::string>{"IdleStart"}));

  animator->Play("wave");  // the same clip at state speed 2
  // The length is the clip's divided by both speeds: 1.0 / 2 = 0.5 s, and with the animator at 0.5
  // it is 1.0 / (2 * 0.5) = 1.0 s.
  EXPECT_FLOAT_EQ(animator->currentStateLength(), 0.5f);
  animator->speed = 0.5f;
  EXPECT_FLOAT_EQ(animator->currentStateLength(), 1.0f);
  animator->Advance(0.25f);
  EXPECT_NEAR(animator->normalizedTime(), 0.25f, 1e-5);

  // The second argument is a fraction of the clip, not seconds: 0.5 of 0.4 s starts at 0.2 s,
  // where the arm reaches 90.
  animator->Play("punch", 0.5f);
  EXPECT_FLOAT_EQ(arm->transform().localRotation, 90.0f);
  // At the speed of 0.5 left from above, seven frames would cover only about 0.12 s and miss the
  // 0.2 s that remain.
  animator->speed = 1;
  engine.StepFrames(7);  // Update runs it with the frame time: 0.23 s reaches the end
  EXPECT_EQ(ended, (std::vector<std::string>{"punch"}));
}

TEST_F(AnimatorTest, AStepFinishesWhateverTheSpeed) {
  // A speed this large once left the remainder unchanged by each round, so the
  // step never ended; now at most kMaxRounds rounds are played out.
  for (const float speed : {1e30f, std::numeric_limits<float>::infinity(), 1e6f, -1e30f}) {
    animator->Play("idle");
    ended.clear();
    animator->speed = speed;
    animator->Advance(1.0f / 30.0f);
    EXPECT_EQ(animator->currentState(), "idle") << speed;
    EXPECT_LE(ended.size(), static_cast<std::size_t>(Animator::kMaxRounds)) << speed;
    // This also fails for NaN, which compares false with everything and could arise from infinity
    // minus infinity when rounds are taken off.
    EXPECT_GE(animator->normalizedTime(), 0.0f) << speed;
  }
}

TEST_F(AnimatorTest, UnknownStatesAndParametersAreLoggedAndChangeNothing) {
  LogCapture log;
  animator->Play("dance");
  animator->SetInteger("Show", 3);  // a bool, not an int
  animator->SetBool("missing", true);
  animator->SetBool("missing", false);  // reported once
  EXPECT_EQ(animator->currentState(), "idle");
  EXPECT_FALSE(animator->GetBool("Show"));
  EXPECT_TRUE(log.Contains("has no state named dance"));
  // One report is for the type mismatch on "Show" and one for the first use of "missing"; the
  // second use adds none.
  EXPECT_EQ(log.Count("has no such parameter"), 2u);
}

TEST(AnimationFiles, BrokenClipsAndGraphsAreRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* why;
  };
  // Each case pairs a text with a fragment its error must contain, so the full wording may change.
  // The fragment should name the cause, as "wobble" does for an unknown property.
  for (const Case& c : {Case{R"({"length": 0})", "length"},
                        Case{R"({"tracks": [{"path": "a", "property": "wobble", "keys": [[0, 1]]}]})", "wobble"},
                        Case{R"({"tracks": [{"path": "a", "property": "x", "keys": []}]})", "no keys"},
                        Case{R"({"tracks": [{"path": "a", "property": "x", "keys": [[0, "far"]]}]})", "numbers"},
                        Case{R"({"length": "long"})", "type"}, Case{"[1, 2", "JSON"}}) {
    std::string error;
    EXPECT_FALSE(AnimationClip::Parse(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  // Each graph has a single fault, so the reason can't come from another check. The clip "c" is
  // never written, and the reasons expected here concern the graph's text alone.
  for (const Case& c : {
           Case{R"({"states": []})", "no states"},
           Case{R"({"states": [{"name": "a", "clip": "c"}], "default": "b"})", "default state"},
           Case{R"({"states": [{"name": "a", "clip": "c"}], "transitions": [{"from": "a", "to": "z"}]})",
                "unknown state"},
           Case{R"({"parameters": [{"name": "Show", "type": "bool"}], "states": [{"name": "a", "clip": "c"}],
                    "transitions": [{"from": "*", "to": "a", "when": [["Show", ">", 1]]}]})",
                "does not fit"},
           Case{R"({"states": [{"name": "a", "clip": "c"}], "transitions": [{"from": "*", "to": "a", "when": [["n"]]}]})",
                "unknown parameter"}}) {
    std::string error;
    EXPECT_FALSE(AnimationGraph::Parse(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace bb::platform
