#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/demo/demo_ui_scene.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/monotonic_clock.h"
#include "platform/presentation.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_text.h"
#include "sdl_window_test.h"
#include "support/temp_folder.h"

namespace bb::platform::sdl {
namespace {

// Runs with SDL's dummy video driver: a real renderer (software) without a display.
class SdlBackendTest : public SdlWindowTest<640, 400> {};

TEST_F(SdlBackendTest, TheDemoDrawsAndTheScreenshotHasTheWindowsSizeAndContent) {
  test::TempFolder dir;
  RegisterDemoUiScene(*engine);
  engine->LoadScene(kDemoUiScene);
  engine->StepFrames(10);
  backend->RequestScreenshot(dir / "shot.png");
  engine->Step();
  ASSERT_EQ(backend->lastScreenshot(), dir / "shot.png");
  SDL_Surface* shot = IMG_Load((dir / "shot.png").string().c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 640);
  EXPECT_EQ(shot->h, 400);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
  std::set<Uint32> colours;
  const auto* px = static_cast<const Uint32*>(rgba->pixels);
  for (int y = 0; y < rgba->h; y += 4)
    for (int x = 0; x < rgba->w; x += 4) colours.insert(px[y * (rgba->pitch / 4) + x]);
  EXPECT_GT(colours.size(), 50u);  // text, pictures and fills, not one flat colour
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(shot);
  EXPECT_EQ(Files::ListFiles(dir.path()).size(), 1u);  // no temporary left behind
}

// A smaller back buffer is drawn into and stretched over the whole window: the
// picture keeps the window's size and its content, the window is not resized.
TEST_F(SdlBackendTest, AReducedBackBufferIsStretchedToTheWindow) {
  test::TempFolder dir;
  RegisterDemoUiScene(*engine);
  engine->LoadScene(kDemoUiScene);
  engine->StepFrames(3);
  EXPECT_EQ(backend->lastFrameSize(), (Resolution{640, 400, 0}));
  Screen::SetRenderSize(320, 200);
  engine->StepFrames(3);
  EXPECT_EQ(backend->lastFrameSize(), (Resolution{320, 200, 0}));
  backend->RequestScreenshot(dir / "half.png");
  engine->Step();
  SDL_Surface* shot = IMG_Load((dir / "half.png").string().c_str());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 640);
  EXPECT_EQ(shot->h, 400);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
  std::set<Uint32> colours;
  const auto* px = static_cast<const Uint32*>(rgba->pixels);
  for (int y = 0; y < rgba->h; y += 4)
    for (int x = 0; x < rgba->w; x += 4) colours.insert(px[y * (rgba->pitch / 4) + x]);
  EXPECT_GT(colours.size(), 50u) << "the demo's content, not a blank stretch";
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(shot);
  int w = 0, h = 0;
  SDL_GetWindowSize(SDL_RenderGetWindow(backend->renderer()), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
  Screen::SetRenderSize(1280, 800);  // larger than the window: drawn at the window's size
  engine->Step();
  EXPECT_EQ(backend->lastFrameSize(), (Resolution{640, 400, 0}));
  Screen::SetRenderSize(0, 0);
}

TEST_F(SdlBackendTest, F12SavesAScreenshotInTheDataFolderAndReachesTheGameToo) {
  test::TempFolder dir;
  const fs::path previous = Paths::DataFolder();
  Paths::SetDataFolder(dir.path());
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_F12;
  SDL_PushEvent(&e);
  engine->Step();  // polled and drawn: the picture is taken at the end of this frame
  engine->Step();
  Paths::SetDataFolder(previous);
  const auto files = Files::ListFiles(dir.path(), ".png");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().rfind("screenshot-", 0), 0u);
  EXPECT_EQ(backend->lastScreenshot(), files[0]);
  EXPECT_TRUE(engine->input().GetKey("F12"));
}

TEST_F(SdlBackendTest, TextWrapsAtTheBoxWidthAndTheOutlineSurroundsIt) {
  SdlText text(backend->renderer());
  TextStyle style;
  style.fontSize = 30;
  const std::string words = "Привет, боец! Ready to fight to the beat? 准备好了吗";
  const auto line = text.Get(words, style, {1, 1, 1, 1}, 0, 1);
  const auto wrapped = text.Get(words, style, {1, 1, 1, 1}, 300, 1);
  ASSERT_TRUE(line.texture && wrapped.texture);
  EXPECT_GT(line.width, 300);
  EXPECT_LE(wrapped.width, 300);
  EXPECT_GE(wrapped.height, 3 * line.height - 2);  // three lines at least
  style.outlineWidth = 3;
  const auto outlined = text.Get(words, style, {1, 1, 1, 1}, 0, 1);
  EXPECT_EQ(outlined.width, line.width + 6);
  EXPECT_EQ(outlined.height, line.height + 6);
  EXPECT_EQ(text.rasterised(), 3);
}

TEST_F(SdlBackendTest, AnUnchangedLabelIsRasterisedOnce) {
  GameObject* o = engine->CreateObject("label");
  auto* label = o->AddComponent<Label>("Счёт: 100 — 你好", 40);
  label->rect = {100, 100, 600, 60};
  engine->Step();
  const auto once = backend->text().rasterised();
  EXPECT_GE(once, 1);
  engine->StepFrames(20);
  EXPECT_EQ(backend->text().rasterised(), once);
  label->text = "Счёт: 200 — 你好";
  engine->Step();
  EXPECT_EQ(backend->text().rasterised(), once + 1);
  label->color.a = 0.5f;  // alpha is applied when drawing: no new picture
  engine->Step();
  EXPECT_EQ(backend->text().rasterised(), once + 1);
}

TEST_F(SdlBackendTest, AGameControllerArrivesWithItsNameButtonsAndAxes) {
  // The dummy driver's window never has the focus; pads report anyway.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc pad{};
  pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  pad.naxes = SDL_CONTROLLER_AXIS_MAX;
  pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  pad.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  pad.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  pad.name = "Test Pad";
  const int device = SDL_JoystickAttachVirtualEx(&pad);
  ASSERT_GE(device, 0) << SDL_GetError();
  engine->StepFrames(2);  // the pad arrives with the events polled
  ASSERT_EQ(engine->input().GetJoystickNames(), (std::vector<std::string>{"Test Pad"}));
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(engine->input().gamepads()[0].id);
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  engine->Step();  // polled and seen in the same frame
  EXPECT_TRUE(engine->input().GetGamepadButtonDown("A"));
  EXPECT_FLOAT_EQ(engine->input().gamepads()[0].GetAxis("LeftX"), -1.0f);
  SDL_JoystickDetachVirtual(device);
  engine->StepFrames(2);
  EXPECT_TRUE(engine->input().GetJoystickNames().empty());
}

TEST_F(SdlBackendTest, AVirtualGamepadPressesEachNamedButtonOnceAndAnEngineAfterThisOneKnowsThePad) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  test::TempFolder dir;
  const auto commands = dir / "pad.txt";
  {
    std::ofstream(commands) << "A\nNoSuchButton\nStart\n";
  }
  std::string error;
  EXPECT_FALSE(backend->AttachVirtualGamepad(dir / "missing", &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  LogCapture log;
  ASSERT_TRUE(backend->AttachVirtualGamepad(commands, &error)) << error;
  std::vector<std::string> downs;
  for (int frame = 0; frame < 8; ++frame) {
    engine->Step();
    for (const char* b : {"A", "B", "Start"})
      if (engine->input().GetGamepadButtonDown(b)) downs.push_back(b);
  }
  EXPECT_EQ(downs, (std::vector<std::string>{"A", "Start"}));
  EXPECT_TRUE(log.Contains("no button named 'NoSuchButton'"));

  // The window goes on to the next engine (the menus hand it to a run): the
  // pad connected before is known there, and its buttons reach it.
  presentation.reset();
  auto window = engine->ReleaseBackend();
  engine = std::make_unique<Engine>(std::move(window));
  presentation = std::make_unique<Presentation>(*engine);
  {
    std::ofstream(commands, std::ios::app) << "B\n";
  }
  downs.clear();
  for (int frame = 0; frame < 4; ++frame) {
    engine->Step();
    for (const char* b : {"A", "B", "Start"})
      if (engine->input().GetGamepadButtonDown(b)) downs.push_back(b);
  }
  EXPECT_EQ(engine->input().gamepads().size(), 1u);
  EXPECT_EQ(downs, (std::vector<std::string>{"B"}));
}

// SDL stamps what it queues; each kind of press reaches the game with that
// stamp on the monotonic clock, so the judge can place it where it happened.
TEST_F(SdlBackendTest, KeysClicksAndTouchesArriveWithTheirEventTime) {
  struct Case {
    const char* what;
    SDL_Event event;
  };
  std::vector<Case> cases(3);
  cases[0].what = "a key";
  cases[0].event.type = SDL_KEYDOWN;
  cases[0].event.key.keysym.scancode = SDL_SCANCODE_LEFT;
  cases[1].what = "a click";
  cases[1].event.type = SDL_MOUSEBUTTONDOWN;
  cases[1].event.button.button = SDL_BUTTON_LEFT;
  cases[2].what = "a finger";
  cases[2].event.type = SDL_FINGERDOWN;
  cases[2].event.tfinger.fingerId = 3;
  cases[2].event.tfinger.x = 0.5f;
  cases[2].event.tfinger.y = 0.5f;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine->Step();  // nothing pressed
    ASSERT_LT(engine->input().pressTime(), 0);
    const double before = MonotonicSeconds();
    ASSERT_EQ(SDL_PushEvent(&c.event), 1) << SDL_GetError();
    engine->Step();
    const double after = MonotonicSeconds();
    // SDL's stamp counts whole milliseconds.
    EXPECT_GE(engine->input().pressTime(), before - 0.002);
    EXPECT_LE(engine->input().pressTime(), after);
  }
  EXPECT_EQ(engine->input().touchCount(), 1);
}

TEST_F(SdlBackendTest, ResolutionRequestsReachTheWindow) {
  Screen::SetResolution(800, 450, false);
  engine->Step();
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 450);
  int w = 0, h = 0;
  SDL_GetWindowSize(backend->window(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 450);
}

// The pixel of the last screenshot at (x, y) of the window, as 0xRRGGBB.
Uint32 PixelAt(const fs::path& png, int x, int y) {
  SDL_Surface* shot = IMG_Load(png.string().c_str());
  SDL_Surface* rgb = shot ? SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
  Uint32 p = rgb ? static_cast<const Uint32*>(rgb->pixels)[y * (rgb->pitch / 4) + x] & 0xFFFFFF : 0;
  if (rgb) SDL_FreeSurface(rgb);
  if (shot) SDL_FreeSurface(shot);
  return p;
}

TEST_F(SdlBackendTest, AWholeDrawingFillsItsRectInTheLetterboxedWindow) {
  test::TempFolder dir;
  const fs::path previous = Paths::ResourcesFolder();
  Paths::SetResourcesFolder(dir.path());
  // Red on the left, blue on the right.
  ASSERT_TRUE(Files::WriteAtomic(dir / "halves.svg", std::string_view(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"><rect width="15" height="20" fill="#ff0000"/>)"
      R"(<rect x="15" width="15" height="20" fill="#0000ff"/></svg>)")));
  GameObject* o = engine->CreateObject("picture");
  auto* image = o->AddComponent<Image>("halves");
  image->rect = {0, 0, 960, 600};  // a third of that in the 640 x 400 window (bars above and below)
  backend->RequestScreenshot(dir / "shot.png");
  engine->Step();
  Paths::SetResourcesFolder(previous);
  // The window is 640 x 400: the design area is 640 x 360, 20 px down.
  EXPECT_EQ(PixelAt(dir / "shot.png", 20, 120), 0xFF0000u);
  EXPECT_EQ(PixelAt(dir / "shot.png", 300, 120), 0x0000FFu);
  EXPECT_EQ(PixelAt(dir / "shot.png", 20, 5), 0x000000u);  // the bar
}

TEST_F(SdlBackendTest, PicturesLoadFromPngAndSvgAndMissingOnesDrawNothing) {
  test::TempFolder dir;
  const fs::path previous = Paths::ResourcesFolder();
  Paths::SetResourcesFolder(dir.path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_EQ(IMG_SavePNG(s, (dir / "dot.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  ASSERT_TRUE(Files::WriteAtomic(dir / "box.svg", std::string_view(R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"><rect width="30" height="20" fill="red"/></svg>)")));
  const auto& png = backend->pictures().Get("dot");
  const auto& svg = backend->pictures().Get("box");
  const auto& missing = backend->pictures().Get("nothing/here");
  Paths::SetResourcesFolder(previous);
  EXPECT_TRUE(png.texture);
  EXPECT_EQ(png.width, 8);
  EXPECT_TRUE(svg.texture);
  EXPECT_EQ(svg.width, 30);
  EXPECT_EQ(svg.height, 20);
  EXPECT_FALSE(missing.texture);
}

}  // namespace
}  // namespace bb::platform::sdl
