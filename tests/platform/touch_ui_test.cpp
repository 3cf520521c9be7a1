/*
 * Checks the on-screen touch buttons and, at the end, the raw gamepad and key-name side of the
 * input layer. The touch tests queue finger or mouse events on a headless scene, step a frame so
 * that they take effect, then ask the component which actions went down, are held or went up. Down
 * and up last a single frame, so the number of steps between queueing and reading is part of what
 * is tested. The gamepad test drives a bare Input, where BeginFrame plays the part of the step.
 */
#include <gtest/gtest.h>

#include "platform/touch_ui.h"
#include "platform/ui/button.h"
#include "ui_test_scene.h"

namespace bb::platform {
namespace {

class TouchTest : public ::testing::Test {
 protected:
  // The flags are static and outlive a scene, so they are reset both here and in TearDown;
  // otherwise an action switched off by one test would stay off in the next.
  void SetUp() override {
    TouchUI::ResetFlags();
    touch = s.engine.CreateObject("touch")->AddComponent<TouchUI>();
    s.Step();
  }
  void TearDown() override { TouchUI::ResetFlags(); }
  Vec2 Centre(TouchAction a) const { return touch->buttons[static_cast<size_t>(a)].Center(); }
  // Which actions read as went-down, held and went-up this frame.
  std::string Read() const {
    // One string holds the whole state, so a comparison also fails on an action that should have
    // been silent. Parts follow the enum's order, not the order of the touches: a press reads
    // "+Left=Left", a hold "=Left", a release "-Left".
    std::string out;
    for (int i = 0; i < kTouchActionCount; ++i) {
      const auto a = static_cast<TouchAction>(i);
      if (touch->GetActionDown(a)) out += std::string("+") + TouchActionName(a);
      if (touch->GetAction(a)) out += std::string("=") + TouchActionName(a);
      if (touch->GetActionUp(a)) out += std::string("-") + TouchActionName(a);
    }
    return out;
  }
  test::UiScene s;
  TouchUI* touch = nullptr;
};

TEST_F(TouchTest, EachButtonGivesItsActionDownHeldAndUp) {
  for (int i = 0; i < kTouchActionCount; ++i) {
    const auto a = static_cast<TouchAction>(i);
    const std::string name = TouchActionName(a);
    s.input().QueueTouch(1, TouchPhase::Began, Centre(a));
    s.Step();
    EXPECT_EQ(Read(), "+" + name + "=" + name);
    s.input().QueueTouch(1, TouchPhase::Moved, {960, 100});  // sliding off keeps it held
    s.Step();
    EXPECT_EQ(Read(), "=" + name);
    s.input().QueueTouch(1, TouchPhase::Ended, {960, 100});
    s.Step();
    EXPECT_EQ(Read(), "-" + name);
    // A further frame with no events shows that the release is reported once.
    s.Step();
    EXPECT_EQ(Read(), "");
  }
}

TEST_F(TouchTest, FingersAndTheMouseTogetherAndAQuickTapIsNotLost) {
  s.input().QueueTouch(1, TouchPhase::Began, Centre(TouchAction::Left));
  s.input().QueueTouch(2, TouchPhase::Began, Centre(TouchAction::UpR));
  s.Step();
  EXPECT_EQ(Read(), "+Left=Left+UpR=UpR");
  // A second finger on a held button adds no new press; it is up once both let go.
  s.input().QueueTouch(3, TouchPhase::Began, Centre(TouchAction::Left));
  // Finger 3 lands before finger 1 lifts within the same frame, so Left stays held throughout and
  // gives neither a new down nor an up.
  s.input().QueueTouch(1, TouchPhase::Ended, Centre(TouchAction::Left));
  s.Step();
  EXPECT_EQ(Read(), "=Left=UpR");
  s.input().QueueTouch(3, TouchPhase::Ended, Centre(TouchAction::Left));
  s.input().QueueTouch(2, TouchPhase::Ended, Centre(TouchAction::UpR));
  s.Step();
  EXPECT_EQ(Read(), "-Left-UpR");

  // Down and up queued for the same frame: the press is seen first.
  s.input().QueueTouch(4, TouchPhase::Began, Centre(TouchAction::DownR));
  s.input().QueueTouch(4, TouchPhase::Ended, Centre(TouchAction::DownR));
  s.Step();
  EXPECT_EQ(Read(), "+DownR=DownR");
  // Nothing new is queued here: the release held back from the frame before comes out now.
  s.Step();
  EXPECT_EQ(Read(), "-DownR");

  s.Click(Centre(TouchAction::Right));  // the mouse acts as one more finger
  // Click steps once after the press and once after the release, so what is read here is the
  // release frame.
  EXPECT_EQ(Read(), "-Right");
  s.input().QueueTouch(5, TouchPhase::Began, {960, 540});  // between the buttons
  s.input().QueueTouch(5, TouchPhase::Moved, Centre(TouchAction::Left));
  // A touch belongs to the place where it began, so sliding onto Left presses nothing.
  s.Step(2);
  EXPECT_EQ(Read(), "");
}

TEST_F(TouchTest, FlagsSwitchActionsOffAndHideTheirButtons) {
  struct Case {
    bool* flag;
    std::vector<TouchAction> off;
  };
  // Each list needs at least one action, as its first one is used for the check after the flags
  // are switched back on.
  const std::vector<Case> cases = {
      {&TouchUI::CanLeft, {TouchAction::Left}},
      {&TouchUI::CanRight, {TouchAction::Right}},
      {&TouchUI::CanUp, {TouchAction::UpL, TouchAction::UpR}},
      {&TouchUI::CanDown, {TouchAction::DownL, TouchAction::DownR}},
      {&TouchUI::CanInput,
       {TouchAction::UpL, TouchAction::DownL, TouchAction::Left, TouchAction::Right, TouchAction::UpR,
        TouchAction::DownR}}};
  for (const Case& c : cases) {
    TouchUI::ResetFlags();
    *c.flag = false;
    for (int i = 0; i < kTouchActionCount; ++i) s.input().QueueTouch(10 + i, TouchPhase::Began, Centre(static_cast<TouchAction>(i)));
    s.Step();
    size_t drawn = 0;
    // Each shown button counts as one draw item with the component as its source; with CanUp off,
    // two fewer are expected.
    for (const auto& d : s.presentation.drawList().items) drawn += d.source == touch ? 1 : 0;
    EXPECT_EQ(drawn, static_cast<size_t>(kTouchActionCount) - c.off.size());
    for (int i = 0; i < kTouchActionCount; ++i) {
      const auto a = static_cast<TouchAction>(i);
      const bool off = std::find(c.off.begin(), c.off.end(), a) != c.off.end();
      EXPECT_EQ(touch->GetActionDown(a), !off) << TouchActionName(a);
      EXPECT_EQ(touch->GetAction(a), !off) << TouchActionName(a);
    }
    // Switched back on while a finger still holds it, the action reads as held.
    TouchUI::ResetFlags();
    // No frame is stepped after the reset, so the flags must be consulted at the moment of asking,
    // with the finger tracked even while its action is off.
    EXPECT_TRUE(touch->GetAction(c.off.front()));
    for (int i = 0; i < kTouchActionCount; ++i) s.input().QueueTouch(10 + i, TouchPhase::Ended, {0, 0});
    // The first frame gives the releases and the second clears them, so the next case can use the
    // same finger ids afresh.
    s.Step(2);
  }
}

TEST_F(TouchTest, ShownButtonsShieldTheUiBelowThem) {
  // The button takes the exact rect of the Left touch button, so one click point hits both.
  auto* below = s.Put<Button>(touch->buttons[static_cast<size_t>(TouchAction::Left)]);
  int clicks = 0;
  below->onClick.Add([&] { ++clicks; });
  s.Click(Centre(TouchAction::Left));
  EXPECT_EQ(clicks, 0);
  TouchUI::CanLeft = false;  // hidden: the button below can be used again
  s.Click(Centre(TouchAction::Left));
  EXPECT_EQ(clicks, 1);
}

TEST(TouchUIInstance, ASecondCopyRemovesItself) {
  test::UiScene s;
  auto* first = s.engine.CreateObject("a")->AddComponent<TouchUI>();
  s.engine.CreateObject("b")->AddComponent<TouchUI>();
  s.Step();
  EXPECT_EQ(TouchUI::Instance, first);
  // The whole object goes, not just its second component, and the first copy stays the Instance.
  EXPECT_EQ(s.engine.Find("b"), nullptr);
}

TEST(Input, GamepadsComeAndGoWithTheirButtonsAndAxes) {
  Input in;
  in.QueueGamepadAdded(3, "Pad One");
  in.QueueGamepadAdded(5, "Pad Two");
  in.BeginFrame();
  EXPECT_EQ(in.GetJoystickNames(), (std::vector<std::string>{"Pad One", "Pad Two"}));
  in.QueueGamepadButton(5, "A", true);
  in.QueueGamepadAxis(3, "LeftX", -2.0f);
  in.BeginFrame();
  EXPECT_TRUE(in.GetGamepadButtonDown("A"));
  // Pads keep their order of arrival, so index 0 is pad 3. Axis values are clamped: -2 reads as
  // -1.
  EXPECT_FLOAT_EQ(in.gamepads()[0].GetAxis("LeftX"), -1.0f);
  in.BeginFrame();
  EXPECT_FALSE(in.GetGamepadButtonDown("A"));
  EXPECT_TRUE(in.GetGamepadButton("A"));
  in.QueueGamepadRemoved(5);
  in.BeginFrame();
  EXPECT_EQ(in.GetJoystickNames(), (std::vector<std::string>{"Pad One"}));
  // Pad 5 was unplugged with A still down; its held button must go with it, or A would stay
  // pressed for good.
  EXPECT_FALSE(in.GetGamepadButton("A"));
}

TEST(Input, KeyNamesAreAFixedList) {
  for (const char* k : {"LeftArrow", "RightArrow", "UpArrow", "DownArrow", "Return", "Escape", "Space", "Backspace",
                        "M", "Alpha1", "Alpha8", "F12", "None"})
    EXPECT_TRUE(Input::IsKeyName(k)) << k;
  // Names match exactly, case included: the key is "Return", not "Enter", and "left" is no short
  // form of "LeftArrow".
  for (const char* k : {"left", "Enter", "Alpha10", ""}) EXPECT_FALSE(Input::IsKeyName(k)) << k;
}

}  // namespace
}  // namespace bb::platform
