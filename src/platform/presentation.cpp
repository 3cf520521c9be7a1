/*
 * Ties drawing and UI input to an engine's steps: the input hook feeds the UI, and the render hook
 * rebuilds the draw list from the visible graphics. Build sorts world and screen graphics apart,
 * then lets each append its items, holding overlay items back until the end.
 */
#include "platform/presentation.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/graphic.h"

namespace bb::platform {
namespace {

Presentation* gCurrent = nullptr;

}  // namespace

Presentation::Presentation(Engine& engine) : engine_(engine) {
  gCurrent = this;
  inputHook_ = engine.afterInput.Add([this](Engine& e) { ui_.Process(e.input()); });
  renderHook_ = engine.beforeRender.Add([this](Engine&) { Build(); });
}

// Both hooks capture this, so they must be gone before the object is.
Presentation::~Presentation() {
  engine_.afterInput.Remove(inputHook_);
  engine_.beforeRender.Remove(renderHook_);
  // A presentation created later may have taken over; it then stays current.
  if (gCurrent == this) gCurrent = nullptr;
}

Presentation* Presentation::Current() { return gCurrent; }

void Presentation::Build() {
  drawList_.items.clear();
  const Camera* camera = Camera::Main();
  drawList_.clearColor = camera ? camera->backgroundColor : Color{0, 0, 0, 1};

  std::vector<Graphic*> world, screen;
  for (Graphic* g : Graphic::All()) {
    if (!g->Visible()) continue;
    (g->space == Space::World ? world : screen).push_back(g);
  }
  auto byOrder = [](const Graphic* a, const Graphic* b) {
    return a->order != b->order ? a->order < b->order : a->serial() < b->serial();
  };
  std::stable_sort(world.begin(), world.end(), byOrder);
  std::stable_sort(screen.begin(), screen.end(), byOrder);

  std::vector<DrawItem> overlay;
  DrawContext ctx{camera, &drawList_.items, &overlay, std::nullopt};
  for (Graphic* g : world) g->Emit(ctx);
  for (Graphic* g : screen) {
    ctx.clip = g->ClipFromParents();
    // An empty clip area would show nothing, so the graphic emits no items.
    if (ctx.clip && (ctx.clip->w <= 0 || ctx.clip->h <= 0)) continue;
    g->Emit(ctx);
  }
  for (auto& item : overlay) drawList_.items.push_back(std::move(item));
}

}  // namespace bb::platform
