#pragma once
// Base of everything drawn: sprites, images, texts, particles, widgets. A
// graphic lives in world space (units of the camera, y up, placed by its
// object's world position) or screen space (design pixels, y down; its `rect`
// is relative to its object's world position). Enabled graphics of active
// objects are drawn by `order`, then in creation order.

#include <cstdint>
#include <vector>

#include "platform/draw_list.h"
#include "platform/game_object.h"

namespace bb::platform {

class Camera;

// Hands world-to-screen placement to the graphics while a frame is built.
struct DrawContext {
  const Camera* camera = nullptr;
  std::vector<DrawItem>* items = nullptr;
  std::vector<DrawItem>* overlay = nullptr;  // drawn after everything (open drop-down lists)
  std::optional<Rect> clip;

  Vec2 WorldToDesign(Vec3 world) const;
  float WorldToDesignScale() const;          // design pixels per world unit
  float WorldRotationToScreen(float worldDegrees) const;  // to clockwise screen degrees
  DrawItem& Add(DrawItem item) const;
};

class Graphic : public Behaviour {
 public:
  Graphic();
  Color color;
  int order = 0;
  Space space = Space::Screen;
  Rect rect{0, 0, 100, 100};  // screen space: relative to the object's position
  std::string picture;  // resources path without extension; empty: a plain colour
  bool catchesPointer = false;  // catches pointer presses (and blocks what is behind)

  // Screen rectangle in design pixels.
  Rect ScreenRect() const;
  // color.a times the alpha of every group above (UiGroup).
  float EffectiveAlpha() const;
  // False when a group above has blocksRaycasts off.
  bool ReceivesPointer() const;
  // Drawn this frame: enabled, active, and not fully transparent.
  bool Visible() const;
  std::uint64_t serial() const { return serial_; }
  // Whether a pointer at `p` lands on it (its screen rect unless told otherwise).
  virtual bool HitTest(Vec2 p) const { return ScreenRect().Contains(p); }
  // Graphics that show their children only inside their own rect (scroll views).
  virtual bool clipsChildren() const { return false; }
  // The intersection of the clipping rects above this graphic, if any.
  std::optional<Rect> ClipFromParents() const;

  virtual void Emit(const DrawContext& ctx) = 0;

  // Every enabled graphic of an active object, in creation order.
  static const std::vector<Graphic*>& All();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  Color Tinted(Color c) const;  // c with the effective alpha applied

 private:
  std::uint64_t serial_;
};

// A group of UI: its alpha multiplies every graphic below it; it can stop the
// widgets below from being used or from catching the pointer.
class UiGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// World rotation of an object (sum of the local rotations up the tree).
float WorldRotation(const GameObject& object);

}  // namespace bb::platform
