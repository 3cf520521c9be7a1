/*
 * Builds a showcase scene in which one DemoUi behaviour animates the widgets and reports the
 * figure's state. The registered builder creates DemoUi first; BuildWorld and BuildUi then store
 * their objects in its pointers and connect widget events to it. Its Update uses most of those
 * pointers without a null check, so both builders must have filled them before the first frame
 * runs. The event handlers capture the behaviour, the engine or a panel group, and change them
 * directly.
 */
#include "platform/demo/demo_ui_scene.h"

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/sprite.h"
#include "platform/touch_ui.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace bb::platform {
namespace {

// Indexed by the language dropdown's value, so the order must match the options added in BuildUi.
const char* const kGreetings[] = {"Hello", "Привет", "你好"};

// A screen-space object at (x, y) whose graphic fills w x h.
template <class T, class... A>
T* Put(Engine& e, const char* name, GameObject* parent, Rect r, A&&... args) {
  GameObject* o = e.CreateObject(name, parent);
  o->transform().localPosition = {r.x, r.y, 0};
  T* g = o->AddComponent<T>(std::forward<A>(args)...);
  // The position lives in the transform and the rect keeps only the size, so a widget moves with
  // its parent. A rect of {24, 90, 540, 462} becomes position (24, 90) and rect {0, 0, 540, 462}.
  g->rect = {0, 0, r.w, r.h};
  return g;
}

// Places a world-space sprite relative to its parent. The pivot is a fraction of the size, and a
// higher order is drawn further in front.
Sprite* Part(Engine& e, const char* name, GameObject* parent, const char* picture, Vec2 size, Vec2 at, Vec2 pivot,
             int order) {
  GameObject* o = e.CreateObject(name, parent);
  o->transform().localPosition = {at.x, at.y, 0};
  auto* s = o->AddComponent<Sprite>(picture, size);
  s->pivot = pivot;
  s->order = order;
  return s;
}

// Turns the discs with scaled time: those at even indices by -120 degrees per second, the others
// by 90. A time scale of 0 stops them.
class Spinners : public Behaviour {
 public:
  // Not owned: the engine owns the discs, and they must exist for as long as this behaviour
  // updates.
  std::vector<GameObject*> discs;
  void Update() override {
    for (size_t i = 0; i < discs.size(); ++i)
      discs[i]->transform().localRotation += (i % 2 ? 90.0f : -120.0f) * Time::deltaTime();
  }
};

// Drives the scene: the figure's state switch, the fills, the flash and the status texts.
class DemoUi : public Behaviour {
 public:
  DemoUiOptions options;
  Animator* figure = nullptr;
  Camera* camera = nullptr;
  Image *bar = nullptr, *radial = nullptr, *column = nullptr;
  ScreenTint* tint = nullptr;
  Label *greeting = nullptr, *stateLabel = nullptr, *eventsLabel = nullptr, *touchLabel = nullptr;
  Dropdown* language = nullptr;
  InputField* name = nullptr;
  // Raised by the handler on the figure's animationEvent and shown by Update.
  int events = 0;
  // Scaled seconds since the last switch, whether the timer or the button caused it.
  float sinceSwitch = 0;
  bool flashing = false;
  float flashElapsed = 0;

  // Restarts a flash that is already running instead of adding to it. The shake starts at up to
  // 2.5 degrees, which is 30 world units of offset, and lasts (0.0009 - 0.0005) / 0.0005 = 0.8 s.
  void Flash() {
    flashing = true;
    flashElapsed = 0;
    if (camera) camera->Shake(2.5f, 0.0009f);
  }
  void SwitchFigure() {
    // Cleared here and not in Update, so a press of the button also gives the new state a full
    // interval before the automatic switch.
    sinceSwitch = 0;
    figure->SetInteger("animationNumber", figure->GetInteger("animationNumber") == 1 ? 0 : 1);
  }
  void RefreshGreeting() {
    // A negative dropdown value counts as the first language, which keeps the index inside
    // kGreetings.
    const int l = language->value() < 0 ? 0 : language->value();
    // An empty name falls back to a word in the chosen language: value 1 without a name starts the
    // line with "Привет, боец!".
    const std::string who = name->text().empty() ? std::string(l == 0 ? "fighter" : l == 1 ? "боец" : "战士") : name->text();
    greeting->text = std::string(kGreetings[l]) + ", " + who + "! " +
                     (l == 0   ? "This line wraps inside its box and has an outline."
                      : l == 1 ? "Эта строка переносится внутри рамки и обведена контуром."
                               : "这行文字在框内自动换行，并带有描边。");
  }

 protected:
  void Update() override {
    const float t = Time::time();
    sinceSwitch += Time::deltaTime();
    // An interval of 0 or less turns the automatic switch off; the button still works.
    if (options.switchSeconds > 0 && sinceSwitch >= options.switchSeconds) SwitchFigure();
    // Half the wave plus 0.5 keeps the fill between 0 and 1.
    bar->fillAmount = 0.5f + 0.5f * std::sin(t * 0.8f);
    // The fractional part of a quarter of the time fills the ring once every 4 s: at 5 s it is
    // 1.25 - 1 = 0.25.
    radial->fillAmount = t * 0.25f - std::floor(t * 0.25f);
    column->fillAmount = 0.5f + 0.5f * std::cos(t * 1.3f);
    if (flashing) {
      // The damage flash: up to half opacity in 0.06 s, gone 0.3 s later.
      flashElapsed += Time::deltaTime();
      if (flashElapsed < 0.06f) tint->color.a = Clamp01(flashElapsed / 0.1f) * 0.5f;
      else if (flashElapsed < 0.3f) tint->color.a = 0.5f - Clamp01((flashElapsed - 0.06f) / 0.3f) * 0.5f;
      else tint->color.a = 0, flashing = false;
    }
    stateLabel->text = "Animation state: " + figure->currentState();
    eventsLabel->text = "Clip events: " + std::to_string(events);
    // Rebuilt every frame from the actions held now. Each name brings its own leading space, so
    // the list can follow the colon directly. Without a TouchUI instance the label reads "none".
    std::string held;
    if (TouchUI::Instance) {
      for (int i = 0; i < kTouchActionCount; ++i)
        if (TouchUI::Instance->GetAction(static_cast<TouchAction>(i))) held += std::string(" ") + TouchActionName(static_cast<TouchAction>(i));
    }
    touchLabel->text = "Touch actions:" + (held.empty() ? std::string(" none") : held);
  }
};

// Creates everything in world space, where y points up and (0, 0) is the centre of the screen
// while the camera stays at the origin.
void BuildWorld(Engine& e, DemoUi& demo, const DemoUiOptions& options) {
  GameObject* cam = e.CreateObject("Main Camera");
  demo.camera = cam->AddComponent<Camera>();
  demo.camera->backgroundColor = {0.09f, 0.1f, 0.16f, 1};

  if (options.extraSprites > 0) {
    auto* spin = e.CreateObject("Discs")->AddComponent<Spinners>();
    // The fixed seed gives the same discs for the same count, which keeps benchmark runs
    // comparable.
    Random r(77);
    for (int i = 0; i < options.extraSprites; ++i) {
      auto* s = Part(e, "disc", nullptr, "sprites/demo/disc", {40, 40}, {r.Range(-940.0f, 940.0f), r.Range(-520.0f, 520.0f)},
                     {0.5f, 0.5f}, -10);
      // Braced initialisers are evaluated from left to right, so the order of the random draws,
      // and with it each disc's place and colour, does not depend on the compiler.
      s->color = {r.Range(0.3f, 1.0f), r.Range(0.3f, 1.0f), r.Range(0.3f, 1.0f), 0.6f};
      spin->discs.push_back(&s->gameObject());
    }
  }

  // Without a picture the sprite is a plain colour. At zoom 1 the view is 1920 units wide, so 240
  // units of floor lie beyond each side and a shake does not uncover its ends.
  auto* floor = Part(e, "floor", nullptr, "", {2400, 40}, {0, -520}, {0.5f, 0.5f}, -5);
  floor->color = {0.2f, 0.22f, 0.3f, 1};

  GameObject* fig = e.CreateObject("figure");
  fig->transform().localPosition = {260, -330, 0};
  // The legs' pivots lie near their top and the torso's near its bottom, all level with the
  // figure's origin, so each of them turns about the hip.
  Part(e, "leg_l", fig, "sprites/demo/leg", {50, 160}, {-28, 0}, {0.5f, 0.95f}, 0);
  Part(e, "leg_r", fig, "sprites/demo/leg", {50, 160}, {28, 0}, {0.5f, 0.95f}, 0);
  // The arms and the head are children of the torso and follow its movement. At rest the left
  // arm's joint is at (260 - 62, -330 + 150) = (198, -180) in the world.
  GameObject* torso = &Part(e, "torso", fig, "sprites/demo/torso", {120, 180}, {0, 0}, {0.5f, 0.05f}, 1)->gameObject();
  Part(e, "arm_l", torso, "sprites/demo/arm", {44, 130}, {-62, 150}, {0.5f, 0.92f}, 2);
  Part(e, "arm_r", torso, "sprites/demo/arm", {44, 130}, {62, 150}, {0.5f, 0.92f}, 2);
  Part(e, "head", torso, "sprites/demo/head", {110, 110}, {0, 165}, {0.5f, 0.05f}, 3);
  demo.figure = fig->AddComponent<Animator>("animations/demo/figure");
  // Every clip event counts, whatever its name.
  demo.figure->animationEvent.Add([&demo](const std::string&) { ++demo.events; });

  // The "Sparks" toggle finds this object by its name, so the two strings must stay equal.
  GameObject* sparksAt = e.CreateObject("sparks");
  sparksAt->transform().localPosition = {260, -190, 0};
  auto* sparks = sparksAt->AddComponent<Particles>();
  sparks->picture = "sprites/demo/spark";
  sparks->direction = 90;
  sparks->spreadDegrees = 80;
  sparks->minSpeed = 180;
  sparks->maxSpeed = 320;
  sparks->gravity = {0, -380};
  sparks->startColor = {1, 0.8f, 0.3f, 1};
  sparks->endColor = {1, 0.3f, 0.1f, 0};
  sparks->rate = 24;
  // Behind the figure, whose parts use orders 0 to 3, and in front of the floor at -5.
  sparks->order = -1;

  demo.tint = e.CreateObject("flash")->AddComponent<ScreenTint>();
}

// Creates the widgets in design pixels, with y pointing down. Objects without a parent are placed
// on the screen directly; the panel's children are placed relative to the panel, which stays at
// the origin.
void BuildUi(Engine& e, DemoUi& demo, const DemoUiOptions&) {
  auto* title = Put<Label>(e, "title", nullptr, {40, 20, 1000, 64}, "Beatbrawl — presentation demo", 48);
  title->style.bold = true;
  title->style.outlineWidth = 2;
  title->color = {1, 0.85f, 0.35f, 1};

  // Left panel: texts, language and name; a group so it can fade and lock.
  GameObject* panel = e.CreateObject("language panel");
  // The "Panel" slider and the lock toggle act on this group, and through it on the widgets
  // parented to the panel.
  auto* group = panel->AddComponent<UiGroup>();
  auto* back = Put<Image>(e, "panel back", panel, {24, 90, 540, 462});
  back->color = {0.14f, 0.15f, 0.22f, 0.85f};
  back->catchesPointer = true;
  Put<Label>(e, "english", panel, {40, 100, 480, 44}, "Hello! Ready to fight to the beat?", 27);
  Put<Label>(e, "russian", panel, {40, 148, 480, 44}, "Привет! Готов сражаться под бит?", 27);
  Put<Label>(e, "chinese", panel, {40, 196, 480, 44}, "你好！准备好跟着节拍战斗了吗？", 27);
  demo.language = Put<Dropdown>(e, "language", panel, {40, 256, 480, 60});
  // Another language also needs an entry in kGreetings and its own texts in RefreshGreeting, which
  // treats values above 1 as Chinese.
  demo.language->AddOptions({"English", "Русский", "中文"});
  demo.language->color = {0.25f, 0.3f, 0.45f, 1};
  demo.name = Put<InputField>(e, "name", panel, {40, 336, 480, 60});
  demo.name->placeholder = "Your name";
  demo.name->characterLimit = 20;
  demo.greeting = Put<Label>(e, "greeting", panel, {40, 412, 480, 136});
  demo.greeting->style.wrap = true;
  demo.greeting->style.fontSize = 28;
  demo.greeting->style.outlineWidth = 2;
  demo.greeting->style.outlineColor = {0.4f, 0.05f, 0.05f, 1};
  // The handlers below run only on a change, so the first text is written here. The call reads the
  // dropdown, the name field and the label, so all three must exist by now.
  demo.RefreshGreeting();
  demo.language->onValueChanged.Add([&demo](int) { demo.RefreshGreeting(); });
  demo.name->onValueChanged.Add([&demo](const std::string&) { demo.RefreshGreeting(); });

  // Middle column: buttons, sliders, toggles.
  const float x = 580, w = 420;
  auto* dance = Put<Button>(e, "switch", nullptr, {x, 100, w, 58}, "Switch animation");
  dance->color = {0.3f, 0.45f, 0.8f, 1};
  dance->onClick.Add([&demo] { demo.SwitchFigure(); });
  auto* flash = Put<Button>(e, "flash", nullptr, {x, 170, w, 58}, "Flash and shake");
  flash->color = {0.75f, 0.25f, 0.25f, 1};
  flash->onClick.Add([&demo] { demo.Flash(); });
  auto* locked = Put<Button>(e, "locked", nullptr, {x, 240, w, 58}, "Not usable yet");
  locked->usable = false;
  locked->color = {0.4f, 0.6f, 0.4f, 1};

  Put<Label>(e, "zoom label", nullptr, {x, 310, 150, 50}, "Zoom", 30)->style.vAlign = VAlign::Middle;
  auto* zoom = Put<Slider>(e, "zoom", nullptr, {x + 150, 310, w - 150, 50});
  zoom->minValue = 0.6f;
  zoom->maxValue = 1.4f;
  // Equal to the camera's default zoom, so the slider and the view agree before the first drag.
  zoom->SetValueSilently(1);
  zoom->onValueChanged.Add([&demo](float v) { demo.camera->zoom = v; });
  Put<Label>(e, "alpha label", nullptr, {x, 376, 150, 50}, "Panel", 30)->style.vAlign = VAlign::Middle;
  auto* alpha = Put<Slider>(e, "panel alpha", nullptr, {x + 150, 376, w - 150, 50});
  alpha->SetValueSilently(1);
  // Values from 0 to 1 become 0.15 to 1, so the panel never fades out completely; 0.5 gives 0.575.
  alpha->onValueChanged.Add([group](float v) { group->alpha = 0.15f + 0.85f * v; });

  auto* particles = Put<Toggle>(e, "particles", nullptr, {x, 446, w, 48}, "Sparks", true);
  particles->onValueChanged.Add([&e](bool on) {
    // Looked up on each change and not captured, so the handler does nothing if the object is gone
    // or inactive.
    if (GameObject* s = e.Find("sparks")) s->GetComponent<Particles>()->playing = on;
  });
  // Has no parent on purpose: inside the panel it would lock itself and could not be switched
  // back.
  auto* lock = Put<Toggle>(e, "lock", nullptr, {x, 506, w, 48}, "Lock the left panel");
  lock->onValueChanged.Add([group](bool on) { group->interactable = !on; });
  auto* touch = Put<Toggle>(e, "touch", nullptr, {x, 566, w, 48}, "Touch controls", true);
  touch->onValueChanged.Add([](bool on) { TouchUI::CanInput = on; });
  auto* quit = Put<Button>(e, "quit", nullptr, {x, 630, w, 58}, "Quit");
  quit->color = {0.35f, 0.35f, 0.4f, 1};
  quit->onClick.Add([&e] { e.Quit(); });

  // Fills and status.
  const float fx = 1040;
  Put<Label>(e, "fills", nullptr, {fx, 100, 380, 40}, "Fill amounts", 30);
  // The dark image has the same rect as the fill and shows the part that fillAmount leaves empty.
  // The ring and the column below are paired in the same way.
  auto* barBack = Put<Image>(e, "bar back", nullptr, {fx, 146, 380, 34});
  barBack->color = {0.2f, 0.2f, 0.26f, 1};
  demo.bar = Put<Image>(e, "bar", nullptr, {fx, 146, 380, 34});
  demo.bar->color = {0.3f, 0.85f, 0.45f, 1};
  demo.bar->fillMethod = FillMethod::Horizontal;
  auto* ringBack = Put<Image>(e, "radial back", nullptr, {fx, 196, 130, 130});
  ringBack->color = {0.2f, 0.2f, 0.26f, 1};
  demo.radial = Put<Image>(e, "radial", nullptr, {fx, 196, 130, 130}, "sprites/demo/disc");
  demo.radial->color = {1, 0.75f, 0.25f, 1};
  demo.radial->fillMethod = FillMethod::Radial;
  auto* colBack = Put<Image>(e, "column back", nullptr, {fx + 160, 196, 44, 130});
  colBack->color = {0.2f, 0.2f, 0.26f, 1};
  demo.column = Put<Image>(e, "column", nullptr, {fx + 160, 196, 44, 130});
  demo.column->color = {0.4f, 0.6f, 1, 1};
  demo.column->fillMethod = FillMethod::Vertical;
  // The three status labels start empty because Update writes them every frame.
  demo.stateLabel = Put<Label>(e, "state", nullptr, {fx, 346, 400, 40}, "", 28);
  demo.eventsLabel = Put<Label>(e, "events", nullptr, {fx, 386, 400, 40}, "", 28);
  demo.touchLabel = Put<Label>(e, "touch state", nullptr, {fx, 426, 400, 40}, "", 28);

  // A scrolling list of tracks.
  auto* list = Put<ScrollView>(e, "tracks", nullptr, {1460, 100, 420, 440});
  GameObject* content = e.CreateObject("content", &list->gameObject());
  const int rows = 15;
  list->content = content;
  // 15 rows of 64 plus 8 make 968, so 528 of it lie outside the 440 high view. The last row ends
  // at 8 + 14 * 64 + 56 = 960, which leaves the same gap of 8 below it as above the first.
  list->contentSize = {420, rows * 64.0f + 8};
  for (int i = 0; i < rows; ++i) {
    auto* row = Put<Button>(e, "track", content, {10, 8 + i * 64.0f, 400, 56}, "Track " + std::to_string(i + 1));
    row->textStyle.hAlign = HAlign::Left;
    row->color = i % 2 ? Color{0.22f, 0.25f, 0.36f, 1} : Color{0.26f, 0.3f, 0.42f, 1};
  }
  Put<Label>(e, "tracks title", nullptr, {1460, 44, 420, 40}, "Drag or scroll the list", 26)->style.hAlign =
      HAlign::Center;

  Put<Label>(e, "keys", nullptr, {24, 1040, 1400, 36},
             "Arrows / Tab / gamepad move the focus, Return uses it, F11 full screen, F12 screenshot", 24)
      ->color = {0.75f, 0.78f, 0.9f, 1};

  e.CreateObject("touch controls")->AddComponent<TouchUI>();
}

}  // namespace

// The options are captured by value because the builder runs later, on each load of the scene,
// when the caller's copy may be gone.
void RegisterDemoUiScene(Engine& engine, DemoUiOptions options) {
  engine.RegisterScene(kDemoUiScene, [options](Engine& e) {
    // The touch flags are static and outlive the scene, so they are reset before the touch toggle
    // is created as switched on.
    TouchUI::ResetFlags();
    auto* demo = e.CreateObject("demo")->AddComponent<DemoUi>();
    demo->options = options;
    BuildWorld(e, *demo, options);
    BuildUi(e, *demo, options);
  });
}

}  // namespace bb::platform
