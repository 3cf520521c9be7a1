/*
 * Loads the demo UI scene into a test scene and moves it on by counted frames, reading the
 * figure's Animator at fixed moments. It then sorts the last frame's draw list by text, source and
 * picture name to tell what reached the screen.
 */
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/demo/demo_ui_scene.h"
#include "platform/touch_ui.h"
#include "ui_test_scene.h"

namespace bb::platform {
namespace {

TEST(DemoUiScene, TheFigureSwitchesStatesAndEveryPartIsOnScreen) {
  test::UiScene s;
  RegisterDemoUiScene(s.engine, {0, 3.0f});
  s.engine.LoadScene(kDemoUiScene);
  auto* figure = s.engine.Find("figure")->GetComponent<Animator>();
  // A frame lasts 1/30 s here, so 60 frames make 2 s.
  s.Step(60);  // 2 s
  EXPECT_EQ(figure->currentState(), "idle");
  s.Step(45);  // 3.5 s
  EXPECT_EQ(figure->currentState(), "dance");
  s.Step(90);  // 6.5 s
  EXPECT_EQ(figure->currentState(), "idle");

  std::vector<std::string> texts;
  size_t touchButtons = 0, figureParts = 0;
  for (const auto& d : s.presentation.drawList().items) {
    if (d.kind == DrawItem::Kind::Text) texts.push_back(d.text);
    touchButtons += d.source == TouchUI::Instance ? 1 : 0;
    // The spark and the disc share the figure's picture folder, so they are taken out of the
    // count.
    figureParts += d.picture.rfind("sprites/demo/", 0) == 0 && d.picture != "sprites/demo/spark" && d.picture != "sprites/demo/disc" ? 1 : 0;
  }
  for (const char* t : {"Hello! Ready to fight to the beat?", "Привет! Готов сражаться под бит?",
                        "你好！准备好跟着节拍战斗了吗？", "Switch animation", "English"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  EXPECT_EQ(touchButtons, 6u);
  EXPECT_GE(figureParts, 6u);
}

}  // namespace
}  // namespace bb::platform
