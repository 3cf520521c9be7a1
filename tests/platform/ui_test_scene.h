#pragma once
// A headless engine with the presentation layer, and helpers that put UI on
// the screen and feed the pointer and keys frame by frame.

#include <memory>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/presentation.h"

namespace bb::platform::test {

class UiScene {
 public:
  UiScene() : engine(std::make_unique<HeadlessBackend>(1.0 / 30.0)), presentation(engine) {}

  // A screen-space component at (r.x, r.y) filling r.w x r.h.
  template <class T, class... A>
  T* Put(Rect r, GameObject* parent = nullptr, A&&... args) {
    GameObject* o = engine.CreateObject("ui", parent);
    o->transform().localPosition = {r.x, r.y, 0};
    T* g = o->AddComponent<T>(std::forward<A>(args)...);
    g->rect = {0, 0, r.w, r.h};
    return g;
  }

  void Step(int frames = 1) { engine.StepFrames(frames); }
  Input& input() { return engine.input(); }
  UiInput& ui() { return presentation.ui(); }

  // A mouse press and release at one point (two frames), then one more frame.
  void Click(Vec2 p) {
    input().QueueMouseButton(0, true, p);
    Step();
    input().QueueMouseButton(0, false, p);
    Step();
  }
  // Press at `from`, move to `to` in `steps` frames, release there.
  void Drag(Vec2 from, Vec2 to, int steps = 4, bool release = true) {
    input().QueueMouseButton(0, true, from);
    Step();
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      input().QueueMouseMove(from + (to - from) * t);
      Step();
    }
    if (release) {
      input().QueueMouseButton(0, false, to);
      Step();
    }
  }
  void Press(const char* key) {
    input().Tap(key);
    Step(2);
  }

  Engine engine;
  Presentation presentation;
};

}  // namespace bb::platform::test
