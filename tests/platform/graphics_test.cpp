/*
 * Steps a UI scene and reads the draw list it leaves behind, so placing, mirroring, filling and
 * ordering are checked as plain numbers without a window. Sprites and images become draw items
 * that carry the component as their source, and ItemOf finds them again by it. Further tests cover
 * the window fit, language and font choice, and particle counts. World coordinates have y pointing
 * up and turn anticlockwise, while the screen has y pointing down and turns clockwise, which
 * explains most of the changed signs. The quality level is process-wide and is restored by the
 * test that changes it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera.h"
#include "platform/font_locator.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/particles.h"
#include "platform/screen.h"
#include "platform/sprite.h"
#include "platform/system_info.h"
#include "ui_test_scene.h"

namespace bb::platform {
namespace {

using test::UiScene;

// Gives the first item drawn for a component, or null if it drew nothing, which is how a test sees
// that something was left out. The pointer leads into the current draw list, so look an item up
// again after another step.
const DrawItem* ItemOf(const UiScene& s, const void* source) {
  for (const auto& d : s.presentation.drawList().items)
    if (d.source == source) return &d;
  return nullptr;
}

TEST(DrawList, WorldFirstThenScreenEachByOrderThenCreation) {
  UiScene s;
  // The label is created first but belongs to the screen, so it must still come last. The sprites
  // sort by order, and the equal ones, back and back2, by creation. The transparent and the
  // inactive sprite give no item at all.
  auto* label = s.Put<Label>({0, 0, 100, 40}, nullptr, "ui");
  auto* front = s.engine.CreateObject("front")->AddComponent<Sprite>("a");
  front->order = 5;
  auto* back = s.engine.CreateObject("back")->AddComponent<Sprite>("b");
  auto* back2 = s.engine.CreateObject("back2")->AddComponent<Sprite>("c");
  auto* hidden = s.engine.CreateObject("hidden")->AddComponent<Sprite>("d");
  hidden->color.a = 0;
  auto* off = s.engine.CreateObject("off")->AddComponent<Sprite>("e");
  off->gameObject().SetActive(false);
  s.Step();
  std::vector<const void*> order;
  for (const auto& d : s.presentation.drawList().items) order.push_back(d.source);
  EXPECT_EQ(order, (std::vector<const void*>{back, back2, front, label}));
}

TEST(Camera, PlacesTheWorldOnTheScreenWithZoomAndFlips) {
  UiScene s;
  GameObject* camObject = s.engine.CreateObject("camera");
  camObject->transform().localPosition = {100, 50, 0};
  auto* cam = camObject->AddComponent<Camera>();
  cam->zoom = 2;
  GameObject* o = s.engine.CreateObject("s");
  o->transform().localPosition = {150, 100, 0};  // 50 right of and 50 above the camera
  o->transform().localScale = {-1, 1, 1};
  auto* sprite = o->AddComponent<Sprite>("pic", Vec2{40, 20});
  s.Step();
  const DrawItem* d = ItemOf(s, sprite);
  ASSERT_NE(d, nullptr);
  // The screen's centre is (960, 540). An offset of 50 at zoom 2 is 100 pixels, added in x and
  // subtracted in y, which gives a centre of (1060, 440). The 40 by 20 picture doubles to 80 by
  // 40, and half of that leads to the corner at (1020, 420).
  EXPECT_EQ(d->dst, (Rect{960 + 100 - 40, 540 - 100 - 20, 80, 40}));
  EXPECT_TRUE(d->flipX);  // a negative scale mirrors
  EXPECT_FALSE(d->flipY);
}

TEST(Sprite, TurnsAboutItsPivot) {
  UiScene s;
  GameObject* o = s.engine.CreateObject("arm");
  o->transform().localRotation = 90;  // anticlockwise in the world
  auto* arm = o->AddComponent<Sprite>("arm", Vec2{20, 100});
  // Pivots count from the bottom, so y = 1 is the top edge and the arm's centre lies 50 below the
  // pivot. Turned 90 degrees anticlockwise, "50 below" becomes "50 to the right".
  arm->pivot = {0.5f, 1.0f};  // hangs from its top
  s.Step();
  const DrawItem* d = ItemOf(s, arm);
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->rotation, -90.0f);  // clockwise on screen is positive
  // The arm now points to the right of the pivot (screen 960, 540): its centre is 50 px right.
  EXPECT_NEAR(d->dst.x + d->dst.w / 2, 1010.0f, 1e-3);
  EXPECT_NEAR(d->dst.y + d->dst.h / 2, 540.0f, 1e-3);
}

// A figure under a mirrored root is the mirror image of the same figure
// unmirrored: joints, rotations and off-centre pivots all mirror.
TEST(Sprite, AMirroredFigureIsTheMirrorImageOfTheUnmirroredOne) {
  UiScene s;
  struct Arm {
    Sprite* upper;
    Sprite* lower;
  };
  // Builds a two-part arm under a root that differs only in its x scale. The joint offsets, both
  // rotations and the off-centre pivots are all non-zero, because a symmetric figure would hide a
  // mistake in mirroring any of them.
  auto build = [&](float scaleX) {
    GameObject* root = s.engine.CreateObject("figure");
    root->transform().localScale = {scaleX, 1, 1};
    GameObject* shoulder = s.engine.CreateObject("arm", root);
    shoulder->transform().localPosition = {30, 200, 0};
    shoulder->transform().localRotation = 60;
    auto* upper = shoulder->AddComponent<Sprite>("arm", Vec2{20, 100});
    upper->pivot = {0.3f, 0.9f};
    GameObject* elbow = s.engine.CreateObject("forearm", shoulder);
    elbow->transform().localPosition = {0, -90, 0};
    elbow->transform().localRotation = 40;
    auto* lower = elbow->AddComponent<Sprite>("forearm", Vec2{20, 80});
    lower->pivot = {0.2f, 0.9f};
    return Arm{upper, lower};
  };
  const Arm plain = build(1), mirrored = build(-1);
  s.Step();
  for (auto [a, b] : {std::pair{plain.upper, mirrored.upper}, std::pair{plain.lower, mirrored.lower}}) {
    const DrawItem* p = ItemOf(s, a);
    const DrawItem* m = ItemOf(s, b);
    ASSERT_TRUE(p && m);
    // 960 is world x = 0 on screen, so the distances from it must be equal and opposite.
    EXPECT_NEAR(m->dst.x + m->dst.w / 2 - 960, -(p->dst.x + p->dst.w / 2 - 960), 1e-3);  // centres mirror about x 0
    EXPECT_NEAR(m->dst.y, p->dst.y, 1e-3);
    EXPECT_NEAR(m->rotation, -p->rotation, 1e-3);
    EXPECT_NE(m->flipX, p->flipX);
  }
  const Vec3 wp = plain.lower->gameObject().WorldPosition(), wm = mirrored.lower->gameObject().WorldPosition();
  EXPECT_NEAR(wm.x, -wp.x, 1e-3);
  EXPECT_NEAR(wm.y, wp.y, 1e-3);
  // Checks the way back through a mirrored parent: writing the world position just read must give
  // the same local (0, -90) again.
  mirrored.lower->gameObject().SetWorldPosition(wm);  // and back: the local position is unchanged
  EXPECT_NEAR(mirrored.lower->gameObject().transform().localPosition.y, -90, 1e-3);
  EXPECT_NEAR(mirrored.lower->gameObject().transform().localPosition.x, 0, 1e-3);
}

TEST(Camera, AShakeJoltsTheViewAndDiesAway) {
  UiScene s;
  auto* cam = s.engine.CreateObject("camera")->AddComponent<Camera>();
  cam->Shake(0.4f, 0.0007f);  // 0.4 s at the fade rate
  EXPECT_TRUE(cam->shaking());
  float biggest = 0;
  for (int i = 0; i < 6; ++i) {
    s.Step();
    // The largest jolt over several frames is kept, as a single frame may lie close to 0. The
    // absolute value is used because the view may turn either way.
    biggest = std::max(biggest, std::fabs(cam->ViewRotation()));
    EXPECT_LE(std::fabs(cam->ViewRotation()), 0.4f);
  }
  EXPECT_GT(biggest, 0.0f);
  // 14 frames of 1/30 s are about 0.47 s. Afterwards rotation and position must be exactly 0, not
  // merely small, so that no tilt remains.
  s.Step(8);  // 14 frames: past 0.4 s
  EXPECT_FALSE(cam->shaking());
  EXPECT_EQ(cam->ViewRotation(), 0.0f);
  EXPECT_EQ(cam->ViewPosition(), (Vec2{0, 0}));
  cam->Shake(1, 0.0004f);  // already below the end of a shake
  EXPECT_FALSE(cam->shaking());
}

TEST(Image, FillsHorizontallyVerticallyAndRadially) {
  UiScene s;
  auto* bar = s.Put<Image>({100, 100, 200, 20});
  bar->fillMethod = FillMethod::Horizontal;
  bar->fillAmount = 0.25f;
  auto* column = s.Put<Image>({400, 100, 20, 200}, nullptr, "pic");
  column->fillMethod = FillMethod::Vertical;
  column->fillAmount = 0.5f;
  auto* empty = s.Put<Image>({0, 0, 10, 10});
  empty->fillMethod = FillMethod::Horizontal;
  empty->fillAmount = 0;
  s.Step();
  EXPECT_EQ(ItemOf(s, bar)->dst, (Rect{100, 100, 50, 20}));
  // The texture is cut by the same share as the rectangle. The picture is uncovered and not
  // squeezed into the smaller bar.
  EXPECT_EQ(ItemOf(s, bar)->uv, (Rect{0, 0, 0.25f, 1}));
  EXPECT_EQ(ItemOf(s, column)->dst, (Rect{400, 200, 20, 100}));  // from the bottom up
  // Half of 200 leaves 100, so the top edge moves from 100 down to 200 and the texture starts at
  // its middle.
  EXPECT_EQ(ItemOf(s, column)->uv, (Rect{0, 0.5f, 1, 0.5f}));
  EXPECT_EQ(ItemOf(s, empty), nullptr);

  // A radial fill sweeps like a clock hand from the top: the share of the turn
  // is the fill amount (at quarters that is also the share of the area).
  auto area = [](const std::vector<DrawVertex>& v) {
    double a = 0;
    // The vertices come in threes, one triangle each. Half the absolute cross product is a
    // triangle's area, whichever way round its corners run.
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      const Vec2 p = v[i].position, q = v[i + 1].position, r = v[i + 2].position;
      a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    }
    return a;
  };
  const Rect r{0, 0, 100, 60};
  for (float f : {0.25f, 0.5f, 1.0f}) EXPECT_NEAR(area(Image::RadialFill(r, f, true, {})), 6000.0 * f, 1.0) << f;
  // Away from the quarters the swept area of a rectangle is not in proportion to the turn, so the
  // angle of the last edge is measured instead. Texture coordinates are used because they are
  // square even when the rectangle is not.
  for (float f : {0.1f, 0.6f, 0.9f}) {
    const Vec2 hand = Image::RadialFill(r, f, true, {}).back().uv;  // where the sweep ends, 0..1
    double turn = std::atan2(hand.x - 0.5, 0.5 - hand.y) / (2 * 3.14159265358979);
    // atan2 gives negative angles for the left half: a fill of 0.6 comes out as -0.4 of a turn,
    // and adding 1 makes it 0.6 again.
    if (turn < 0) turn += 1;
    EXPECT_NEAR(turn, f, 1e-4) << f;
  }
  const auto quarter = Image::RadialFill(r, 0.25f, true, {});
  for (const auto& v : quarter) EXPECT_GE(v.position.x, 50.0f - 1e-3f);  // clockwise from the top: the right half
  for (const auto& v : Image::RadialFill(r, 0.25f, false, {})) EXPECT_LE(v.position.x, 50.0f + 1e-3f);
  EXPECT_TRUE(Image::RadialFill(r, 0, true, {}).empty());
}

TEST(Screen, TheDesignAreaFitsTheWindowWithBars) {
  struct Case {
    int w, h;
    Screen::Viewport expected;
  };
  // The smaller of the two ratios sets the scale and the rest becomes bars. 2000 by 1080 keeps
  // scale 1 and has 80 pixels over, 40 on each side. 960 by 1080 halves the picture to 960 by 540
  // and leaves 270 above and below.
  for (const Case& c : {Case{1920, 1080, {0, 0, 1920, 1080, 1}}, Case{1280, 720, {0, 0, 1280, 720, 2.0f / 3}},
                        Case{2000, 1080, {40, 0, 1920, 1080, 1}}, Case{960, 1080, {0, 270, 960, 540, 0.5f}}}) {
    const auto v = Screen::Letterbox(c.w, c.h);
    EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(v.w, c.expected.w) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(v.scale, c.expected.scale) << c.w << "x" << c.h;
  }
  Screen::SetResolution(1600, 900, true);
  const auto r = Screen::TakeRequest();
  ASSERT_TRUE(r.size);
  EXPECT_EQ(r.size->width, 1600);
  EXPECT_EQ(r.fullScreen, true);
  // Taking the request clears it, so the same change is not applied again on the next frame.
  EXPECT_FALSE(Screen::TakeRequest().size);  // taken once
}

TEST(SystemInfo, LanguageFromTheLocale) {
  struct Case {
    const char* locale;
    SystemLanguage language;
  };
  // Language and region decide together for Chinese, and "zh" alone stays undecided between the
  // two scripts. What follows a dot, an at sign or a colon is ignored. "C" and "POSIX" name no
  // language and count as English.
  for (const Case& c : {Case{"ru_RU.UTF-8", SystemLanguage::Russian}, Case{"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
                        Case{"zh_CN.UTF-8", SystemLanguage::ChineseSimplified}, Case{"zh", SystemLanguage::Chinese},
                        Case{"pt_BR", SystemLanguage::Portuguese}, Case{"de_DE@euro", SystemLanguage::German},
                        Case{"C", SystemLanguage::English}, Case{"POSIX", SystemLanguage::English},
                        Case{"fr:en", SystemLanguage::French}, Case{"xx_YY", SystemLanguage::Unknown}})
    EXPECT_EQ(SystemInfo::LanguageOfLocale(c.locale), c.language) << c.locale;
}

TEST(FontLocator, FindsTheLatinAndChineseFontsAndPicksByScript) {
  EXPECT_FALSE(FontLocator::HasCjk("Hello, Привет"));
  // One Chinese character among Latin ones is enough to ask for the other font.
  EXPECT_TRUE(FontLocator::HasCjk("Bonjour 你好"));
  // Bytes that are not valid UTF-8 must give a plain no.
  EXPECT_FALSE(FontLocator::HasCjk("\xff\xfe broken"));
  const auto latin = FontLocator::ForText("Привет");
  const auto chinese = FontLocator::ForText("你好");
  ASSERT_TRUE(latin && chinese) << "fonts-dejavu-core and fonts-wqy-microhei are needed";
  EXPECT_EQ(latin->filename(), FontLocator::kLatinFont);
  EXPECT_EQ(chinese->filename(), FontLocator::kChineseFont);
}

}  // namespace
}  // namespace bb::platform

namespace bb::platform {
namespace {

// A burst, a steady stream and the cap all shrink with the quality level: a
// quarter of the particles at the lowest level, all of them at the top one.
TEST(Particles, TheQualityLevelSetsHowManyAreMade) {
  const int saved = QualitySettings::GetQualityLevel();
  const struct {
    int quality;
    // The share is (quality + 1) / 4: at level 1 a burst of 40 gives 20, a stream of 100 gives 50,
    // and a cap of 20 gives 10.
    std::size_t burst, stream, capped;
  } cases[] = {{0, 10, 25, 5}, {1, 20, 50, 10}, {2, 30, 75, 15}, {3, 40, 100, 20}};
  for (const auto& c : cases) {
    QualitySettings::SetQualityLevel(c.quality);
    Engine engine;
    auto* burst = engine.CreateObject("burst")->AddComponent<Particles>();
    burst->playing = false;
    // A life of 100 s keeps particles from dying during the test, so the number alive is the
    // number made.
    burst->minLife = burst->maxLife = 100;
    burst->Burst(40);
    EXPECT_EQ(burst->particles().size(), c.burst) << "quality " << c.quality;

    auto* stream = engine.CreateObject("stream")->AddComponent<Particles>();
    stream->rate = 100;
    stream->minLife = stream->maxLife = 100;
    // 100 steps of 0.01 s make one second, so the count equals the rate per second. Fractions
    // carried from step to step may leave it one off, hence the tolerance below.
    for (int i = 0; i < 100; ++i) stream->Simulate(0.01f);
    EXPECT_NEAR(static_cast<double>(stream->particles().size()), static_cast<double>(c.stream), 1) << "quality " << c.quality;

    auto* capped = engine.CreateObject("capped")->AddComponent<Particles>();
    capped->playing = false;
    capped->maxParticles = 20;
    capped->minLife = capped->maxLife = 100;
    // Far more than any level lets through, so the count shows the reduced cap and not the reduced
    // burst: even a quarter of 1000 is 250, against a cap of 5.
    capped->Burst(1000);
    EXPECT_EQ(capped->particles().size(), c.capped) << "quality " << c.quality;
  }
  QualitySettings::SetQualityLevel(saved);
}

}  // namespace
}  // namespace bb::platform
