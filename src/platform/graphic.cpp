/*
 * Keeps the list of enabled graphics and works out their screen placement, alpha and clipping.
 * DrawContext maps world space, y up, to design pixels, y down, with the camera's view position
 * landing on (960, 540). Graphic reads alpha, pointer blocking and clipping from its ancestors on
 * each call, so changes to a group show at once. The list is kept by OnEnable and OnDisable, so a
 * subclass overriding either must call the base version too.
 */
#include "platform/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"

namespace bb::platform {
namespace {

std::vector<Graphic*>& Registry() {
  static std::vector<Graphic*> all;
  return all;
}

std::uint64_t gNextSerial = 1;

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// An empty `a` means no limit yet. Rects that don't meet give a size of zero, not a negative one:
// x spans 0-100 and 150-200 give x 150, width 0. That is still a clip, unlike nullopt.
std::optional<Rect> Intersect(std::optional<Rect> a, const Rect& b) {
  if (!a) return b;
  const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  const float x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// ---- DrawContext ----------------------------------------------------------------

Vec2 DrawContext::WorldToDesign(Vec3 world) const {
  const Vec2 cam = camera ? camera->ViewPosition() : Vec2{};
  const float zoom = WorldToDesignScale();
  const float r = camera ? -camera->ViewRotation() * kDegToRad : 0.0f;
  const float dx = world.x - cam.x, dy = world.y - cam.y;
  const float rx = dx * std::cos(r) - dy * std::sin(r);
  const float ry = dx * std::sin(r) + dy * std::cos(r);
  // With an unturned camera at the origin and zoom 2, world (10, 5) lands on (980, 530).
  return {960.0f + rx * zoom, 540.0f - ry * zoom};
}

float DrawContext::WorldToDesignScale() const { return camera ? camera->zoom : 1.0f; }

float DrawContext::WorldRotationToScreen(float worldDegrees) const {
  const float view = camera ? camera->ViewRotation() : 0.0f;
  return -(worldDegrees - view);
}

DrawItem& DrawContext::Add(DrawItem item) const {
  // An item that brings its own clip keeps it. The returned reference holds only until the next
  // item is added, as the vector may move.
  if (clip && !item.clip) item.clip = clip;
  items->push_back(std::move(item));
  return items->back();
}

// ---- Graphic --------------------------------------------------------------------

Graphic::Graphic() : serial_(gNextSerial++) {}

const std::vector<Graphic*>& Graphic::All() { return Registry(); }

void Graphic::OnEnable() {
  auto& all = Registry();
  // Keep creation order so that drawing order does not depend on enable order.
  auto at = std::upper_bound(all.begin(), all.end(), serial_,
                             [](std::uint64_t s, const Graphic* g) { return s < g->serial_; });
  all.insert(at, this);
}

void Graphic::OnDisable() { std::erase(Registry(), this); }

Rect Graphic::ScreenRect() const {
  const Vec3 p = gameObject().WorldPosition();
  return {p.x + rect.x, p.y + rect.y, rect.w, rect.h};
}

float Graphic::EffectiveAlpha() const {
  float a = color.a;
  // The walk starts at the graphic's own object, so a group placed beside it counts as well.
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (const auto* g = o->GetComponent<UiGroup>()) a *= g->alpha;
  return Clamp01(a);
}

bool Graphic::ReceivesPointer() const {
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (const auto* g = o->GetComponent<UiGroup>(); g && !g->blocksRaycasts) return false;
  return true;
}

bool Graphic::Visible() const { return isActiveAndEnabled() && EffectiveAlpha() > 0.0f; }

// Applies the group alphas to `c` but leaves color.a out: alpha 0.8 under a group at 0.5 gives
// 0.4.
Color Graphic::Tinted(Color c) const {
  float groups = 1;
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (const auto* g = o->GetComponent<UiGroup>()) groups *= g->alpha;
  c.a = Clamp01(c.a * groups);
  return c;
}

std::optional<Rect> Graphic::ClipFromParents() const {
  std::optional<Rect> clip;
  // Starts at the parent, so a clipping graphic is not cut by its own rect.
  for (const GameObject* o = gameObject().parent(); o; o = o->parent()) {
    for (const auto& c : o->components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (g && g->clipsChildren() && g->isActiveAndEnabled()) clip = Intersect(clip, g->ScreenRect());
    }
  }
  return clip;
}

float WorldRotation(const GameObject& object) {
  return WorldTurn(&object);
}

}  // namespace bb::platform
