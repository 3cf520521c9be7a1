#pragma once
// The presentation of one engine: after the input step it hands the pointer,
// keys and gamepads to the UI; before rendering it builds the frame's draw
// list from every visible graphic: world space first (by order, then creation),
// then screen space, then open drop-down lists. The backend draws that list.

#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/ui/ui_input.h"

namespace bb::platform {

class Presentation {
 public:
  explicit Presentation(Engine& engine);
  ~Presentation();
  Presentation(const Presentation&) = delete;
  Presentation& operator=(const Presentation&) = delete;
  static Presentation* Current();

  const DrawList& drawList() const { return drawList_; }
  UiInput& ui() { return ui_; }
  // Builds the draw list now (the engine does it before every render).
  void Build();

 private:
  Engine& engine_;
  UiInput ui_;
  DrawList drawList_;
  ListenerId inputHook_ = 0, renderHook_ = 0;
};

}  // namespace bb::platform
