#include <gtest/gtest.h>

#include "platform/image.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui_test_scene.h"

namespace bb::platform {
namespace {

using test::UiScene;

TEST(Slider, FollowsTheDragClampsAtTheEndsAndRoundsWholeNumbers) {
  UiScene s;
  // Track 100..500 with a 40 px handle: values run from x 120 to x 480.
  auto* slider = s.Put<Slider>({100, 100, 400, 40});
  slider->minValue = 0;
  slider->maxValue = 10;
  std::vector<float> seen;
  slider->onValueChanged.Add([&](float v) { seen.push_back(v); });

  s.Drag({120, 120}, {300, 120});
  EXPECT_NEAR(slider->value(), 5.0f, 1e-4);
  s.Drag({300, 120}, {900, 140});  // far past the end, and off the track
  EXPECT_FLOAT_EQ(slider->value(), 10.0f);
  s.Drag({480, 120}, {-50, 120});
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  EXPECT_FALSE(seen.empty());
  EXPECT_FLOAT_EQ(seen.back(), 0.0f);

  slider->wholeNumbers = true;
  s.Drag({120, 120}, {228, 120});  // 3.0 exactly would be x 228; 2.98 .. 3.02 round to 3
  EXPECT_FLOAT_EQ(slider->value(), 3.0f);

  const size_t events = seen.size();
  slider->SetValueSilently(7.6f);
  EXPECT_FLOAT_EQ(slider->value(), 8.0f);
  EXPECT_EQ(seen.size(), events);
}

TEST(Slider, KeysStepItWhileFocusedInsteadOfMovingTheFocus) {
  UiScene s;
  auto* slider = s.Put<Slider>({100, 100, 400, 40});
  auto* right = s.Put<Button>({600, 100, 200, 40});
  slider->SetValueSilently(0.5f);
  s.ui().SetSelected(slider);
  s.Press("RightArrow");
  s.Press("RightArrow");
  EXPECT_NEAR(slider->value(), 0.7f, 1e-5);
  EXPECT_EQ(s.ui().selected(), slider);
  s.Press("DownArrow");  // not its axis: nothing below, the focus stays
  EXPECT_EQ(s.ui().selected(), slider);
  (void)right;
}

TEST(Toggle, ClickOrReturnFlipsItAndSilentSetsRunNoHandler) {
  UiScene s;
  auto* toggle = s.Put<Toggle>({100, 100, 300, 40});
  int changes = 0;
  toggle->onValueChanged.Add([&](bool) { ++changes; });
  s.Click({110, 110});
  EXPECT_TRUE(toggle->isOn());
  s.Press("Return");  // the click gave it the focus
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(changes, 2);
  toggle->SetOnSilently(true);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(changes, 2);
  toggle->usable = false;
  s.Click({110, 110});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(changes, 2);
}

TEST(Button, ClicksOnlyWhenPressedAndReleasedOverItWhileUsable) {
  UiScene s;
  auto* button = s.Put<Button>({100, 100, 200, 60}, nullptr, "Play");
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });

  s.input().QueueMouseMove({150, 130});
  s.Step();
  EXPECT_EQ(button->state(), WidgetState::Highlighted);
  s.input().QueueMouseButton(0, true, {150, 130});
  s.Step();
  EXPECT_EQ(button->state(), WidgetState::Pressed);
  EXPECT_EQ(clicks, 0);
  s.input().QueueMouseButton(0, false, {150, 130});
  s.Step();
  EXPECT_EQ(clicks, 1);

  s.Drag({150, 130}, {400, 130});  // let go elsewhere: no click
  EXPECT_EQ(clicks, 1);

  button->usable = false;
  EXPECT_EQ(button->state(), WidgetState::Disabled);
  s.Click({150, 130});
  s.ui().SetSelected(button);
  s.Press("Return");
  EXPECT_EQ(clicks, 1);
}

TEST(Button, AWidgetDestroyedWhilePressedOrOpenIsForgotten) {
  UiScene s;
  auto* button = s.Put<Button>({100, 100, 200, 60});
  auto* dd = s.Put<Dropdown>({400, 100, 200, 60});
  dd->AddOptions({"a", "b"});
  s.input().QueueMouseButton(0, true, {150, 130});
  s.Step();
  ASSERT_TRUE(button->pressed());
  s.engine.Destroy(&button->gameObject());
  s.Step();
  s.input().QueueMouseButton(0, false, {150, 130});  // released over where it was
  s.Step();
  EXPECT_EQ(s.ui().selected(), nullptr);
  s.Click({500, 130});
  ASSERT_EQ(s.ui().openDropdown(), dd);
  s.engine.Destroy(&dd->gameObject());
  s.Step();
  EXPECT_EQ(s.ui().openDropdown(), nullptr);
  s.Press("Return");  // nothing left to use; nothing breaks
}

TEST(Dropdown, ChoosingWithThePointerAndWithKeys) {
  UiScene s;
  auto* dd = s.Put<Dropdown>({100, 100, 300, 50});
  dd->AddOptions({"1920 x 1080", "1600 x 900", "1280 x 720"});
  std::vector<int> chosen;
  dd->onValueChanged.Add([&](int v) { chosen.push_back(v); });
  ASSERT_EQ(dd->value(), 0);

  s.Click({200, 125});
  ASSERT_TRUE(dd->expanded());
  s.Click({200, 100 + 50 * 3 + 25});  // the third option, below the box
  EXPECT_FALSE(dd->expanded());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(dd->captionText(), "1280 x 720");

  s.Click({200, 125});
  s.Click({900, 900});  // outside: closes, nothing chosen
  EXPECT_FALSE(dd->expanded());
  EXPECT_EQ(dd->value(), 2);

  s.ui().SetSelected(dd);
  s.Press("Return");
  ASSERT_TRUE(dd->expanded());
  s.Press("UpArrow");
  s.Press("Return");
  EXPECT_EQ(dd->value(), 1);
  s.Press("Return");
  s.Press("DownArrow");
  s.Press("Escape");
  EXPECT_FALSE(dd->expanded());
  EXPECT_EQ(dd->value(), 1);
  EXPECT_EQ(chosen, (std::vector<int>{2, 1}));

  // An option list drawn on top of everything while open; none in none.
  dd->SetValueSilently(-1);
  EXPECT_EQ(dd->captionText(), "");
  dd->ClearOptions();
  s.Click({200, 125});
  EXPECT_FALSE(dd->expanded());
}

class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = s.Put<ScrollView>({100, 100, 400, 300});
    content = s.engine.CreateObject("content", &view->gameObject());
    view->content = content;
    view->contentSize = {400, 1000};  // 700 px to scroll
    row = s.Put<Button>({0, 0, 400, 60}, content, "row");
    row->onClick.Add([this] { ++clicks; });
    s.Step();
  }
  UiScene s;
  ScrollView* view = nullptr;
  GameObject* content = nullptr;
  Button* row = nullptr;
  int clicks = 0;
};

TEST_F(ScrollTest, ClampedStopsAtTheEndsAndTheNormalisedPositionFollows) {
  view->movement = ScrollMovement::Clamped;
  view->inertia = false;
  s.Drag({300, 390}, {300, 100});  // 290 up: scrolled down by 290
  EXPECT_FLOAT_EQ(view->offset().y, -290.0f);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1.0f - 290.0f / 700.0f, 1e-5);
  s.Drag({300, 150}, {300, 600});  // back past the top
  EXPECT_FLOAT_EQ(view->offset().y, 0.0f);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1.0f);
  EXPECT_FLOAT_EQ(view->offset().x, 0.0f);  // not horizontal

  view->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(view->offset().y, -700.0f);
  EXPECT_FLOAT_EQ(content->WorldPosition().y, 100.0f - 700.0f);
  view->SetVerticalNormalizedPosition(7);  // clamped to 0..1
  EXPECT_FLOAT_EQ(view->offset().y, 0.0f);
  s.input().QueueMouseMove({300, 200});
  s.input().QueueScroll(-100);  // the wheel never goes past an end
  s.Step();
  EXPECT_FLOAT_EQ(view->offset().y, -700.0f);
  EXPECT_EQ(clicks, 0);

  // Sideways the same, 0 at the left end.
  view->vertical = false;
  view->horizontal = true;
  view->contentSize = {1000, 1000};
  view->SetHorizontalNormalizedPosition(0);
  s.Drag({450, 200}, {150, 500});
  EXPECT_FLOAT_EQ(view->offset().x, -300.0f);
  EXPECT_FLOAT_EQ(view->offset().y, -700.0f);  // untouched
  EXPECT_NEAR(view->horizontalNormalizedPosition(), 0.5f, 1e-5);
  s.Drag({150, 200}, {-900, 200});
  EXPECT_FLOAT_EQ(view->horizontalNormalizedPosition(), 1.0f);
}

TEST_F(ScrollTest, ElasticGivesLessThanTheDragPastAnEndAndSpringsBack) {
  view->inertia = false;
  s.Drag({300, 120}, {300, 320}, 4, false);  // pulled 200 px down from the top
  const float pulled = view->offset().y;
  EXPECT_GT(pulled, 0.0f);
  EXPECT_LT(pulled, 200.0f);
  s.input().QueueMouseButton(0, false, {300, 320});
  s.Step(30);  // one second
  EXPECT_FLOAT_EQ(view->offset().y, 0.0f);
  EXPECT_EQ(clicks, 0);  // the press began on the row but became a scroll
}

TEST_F(ScrollTest, AFlingGlidesOnAndSettlesInsideTheEnds) {
  s.Drag({300, 390}, {300, 290}, 2);  // 100 px in two frames
  const float released = view->offset().y;
  s.Step(5);
  EXPECT_LT(view->offset().y, released - 20.0f);  // still moving the same way
  s.Step(150);
  EXPECT_EQ(view->velocity().y, 0.0f);
  EXPECT_GE(view->offset().y, -700.0f);
  EXPECT_LE(view->offset().y, 0.0f);
}

TEST_F(ScrollTest, TheFocusMovingDownTheListScrollsItsRowIntoView) {
  std::vector<Button*> rows{row};
  for (int i = 1; i < 10; ++i) rows.push_back(s.Put<Button>({0, i * 100.0f, 400, 60}, content));
  s.ui().SetSelected(rows[0]);
  for (int i = 0; i < 5; ++i) s.Press("DownArrow");
  ASSERT_EQ(s.ui().selected(), rows[5]);  // 500..560 in the content
  EXPECT_FLOAT_EQ(view->offset().y, -(560.0f - 300.0f));  // its bottom at the view's bottom
  for (int i = 0; i < 5; ++i) s.Press("UpArrow");
  EXPECT_EQ(s.ui().selected(), rows[0]);
  EXPECT_FLOAT_EQ(view->offset().y, 0.0f);
  // A click on a row half out of sight keeps the list still, and the click.
  int clicksOn3 = 0;
  rows[3]->onClick.Add([&] { ++clicksOn3; });
  view->SetVerticalNormalizedPosition(1.0f - 30.0f / 700.0f);  // row 3 at 370..430, the view ends at 400
  s.Click({300, 380});
  EXPECT_EQ(clicksOn3, 1);
  EXPECT_NEAR(view->offset().y, -30.0f, 1e-3);
}

TEST_F(ScrollTest, RowsOutsideTheViewAreClippedAndCannotBeClicked) {
  s.Click({300, 130});
  EXPECT_EQ(clicks, 1);
  view->SetVerticalNormalizedPosition(0);  // the row is now 700 px above the view
  s.Click({300, 130 - 700});
  EXPECT_EQ(clicks, 1);
  const auto& items = s.presentation.drawList().items;
  bool clipped = false;
  for (const auto& d : items)
    if (d.source == row) clipped = d.clip && *d.clip == Rect{100, 100, 400, 300};
  EXPECT_TRUE(clipped);
}

TEST(InputField, EditingAtTheCaretWithLimitsAndFilters) {
  UiScene s;
  auto* field = s.Put<InputField>({100, 100, 400, 50});
  std::vector<std::string> ended;
  field->onEndEdit.Add([&](const std::string& t) { ended.push_back(t); });
  s.Click({200, 125});
  ASSERT_TRUE(field->editing());
  s.input().QueueText("Боец");
  s.Step();
  s.Press("Backspace");  // removes one whole (two-byte) letter
  EXPECT_EQ(field->text(), "Бое");
  s.input().QueueKeyDown("Backspace");
  s.Step();
  s.input().QueueKeyRepeat("Backspace");  // held: the repeat takes one more
  s.Step();
  s.input().QueueKeyUp("Backspace");
  s.input().QueueKeyRepeat("Backspace");  // a repeat after the release counts for nothing
  s.Step();
  EXPECT_EQ(field->text(), "Б");
  s.input().QueueText("ое");
  s.Step();
  s.Press("Home");
  s.input().QueueText("Z");
  s.Step();
  s.Press("End");
  s.input().QueueText("!");
  s.Step();
  EXPECT_EQ(field->text(), "ZБое!");
  s.Press("LeftArrow");
  s.Press("Delete");
  EXPECT_EQ(field->text(), "ZБое");
  s.Press("LeftArrow");  // arrows move the caret, not the focus
  EXPECT_EQ(s.ui().selected(), field);
  s.Press("Return");
  EXPECT_FALSE(field->editing());
  EXPECT_EQ(ended, (std::vector<std::string>{"ZБое"}));

  field->characterLimit = 6;
  field->SetText("");
  field->contentType = InputContent::Integer;
  s.Press("Return");  // Return starts editing the focused field
  ASSERT_TRUE(field->editing());
  s.input().QueueText("-12a3-4567");
  s.Step();
  EXPECT_EQ(field->text(), "-12345");
  s.Press("Escape");  // back to the text the edit began with
  EXPECT_EQ(field->text(), "");
  EXPECT_FALSE(field->editing());
}

TEST(Focus, KeysAndGamepadMoveBetweenUsableWidgets) {
  UiScene s;
  // Two columns of two, the bottom right one unusable.
  auto* a = s.Put<Button>({100, 100, 200, 60});
  auto* b = s.Put<Button>({400, 100, 200, 60});
  auto* c = s.Put<Button>({100, 300, 200, 60});
  auto* d = s.Put<Button>({400, 300, 200, 60});
  d->usable = false;
  int clicksOnC = 0;
  c->onClick.Add([&] { ++clicksOnC; });

  s.Press("DownArrow");  // nothing focused: the top-left one takes it
  EXPECT_EQ(s.ui().selected(), a);
  s.Press("RightArrow");
  EXPECT_EQ(s.ui().selected(), b);
  s.Press("DownArrow");  // d is unusable; c is the nearest below
  EXPECT_EQ(s.ui().selected(), c);
  EXPECT_EQ(c->state(), WidgetState::Selected);
  s.Press("Return");
  EXPECT_EQ(clicksOnC, 1);

  s.input().QueueGamepadAdded(7, "Pad");
  s.Step();
  s.input().QueueGamepadButton(7, "DPadUp", true);
  s.Step();
  EXPECT_EQ(s.ui().selected(), a);
  s.input().QueueGamepadAxis(7, "LeftX", 0.9f);  // one move per push of the stick
  s.Step(3);
  EXPECT_EQ(s.ui().selected(), b);
  s.input().QueueGamepadAxis(7, "LeftX", 0.0f);
  s.input().QueueGamepadButton(7, "DPadUp", false);
  s.Step();
  s.Press("Tab");
  EXPECT_EQ(s.ui().selected(), c);  // creation order, skipping d
  s.Press("Tab");
  EXPECT_EQ(s.ui().selected(), a);
}

TEST(UiGroup, AlphaFadesAndInteractableOrAPanelBlocksInput) {
  UiScene s;
  GameObject* panel = s.engine.CreateObject("panel");
  auto* group = panel->AddComponent<UiGroup>();
  auto* button = s.Put<Button>({100, 100, 200, 60}, panel);
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });

  group->alpha = 0.5f;
  button->color.a = 0.8f;
  s.Step();
  float drawn = -1;
  for (const auto& d : s.presentation.drawList().items)
    if (d.source == button && d.kind == DrawItem::Kind::Quad) drawn = d.color.a;
  EXPECT_NEAR(drawn, 0.4f, 1e-5);

  group->interactable = false;
  s.Click({150, 130});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->state(), WidgetState::Disabled);
  group->interactable = true;

  // A plain picture on top that catches the pointer shields what is below ...
  auto* cover = s.Put<Image>({0, 0, 1920, 1080});
  cover->catchesPointer = true;
  s.Click({150, 130});
  EXPECT_EQ(clicks, 0);
  // ... unless its group lets the pointer through.
  cover->gameObject().AddComponent<UiGroup>()->blocksRaycasts = false;
  s.Click({150, 130});
  EXPECT_EQ(clicks, 1);
  group->alpha = 0;  // invisible widgets are not hit
  s.Click({150, 130});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace bb::platform
