#pragma once
// The view onto world space: position (its object's), zoom and a shake. One
// design pixel shows 1 / zoom world units; the camera's position is the centre
// of the screen.

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/random.h"

namespace bb::platform {

class Camera : public Behaviour {
 public:
  float zoom = 1;  // design pixels per world unit
  Color backgroundColor{0.08f, 0.08f, 0.1f, 1};

  // The first enabled camera, or none.
  static Camera* Main();

  // Shakes the view's rotation by up to `amount` degrees (and its position in
  // proportion). The shake weakens as `fade` runs down towards 0.0005 at
  // kFadePerSecond; 0.0006 lasts 0.2 s, 0.0007 0.4 s. A new shake replaces a
  // weaker running one.
  void Shake(float amount, float fade);
  bool shaking() const { return fade_ > kFadeEnd; }
  static constexpr float kFadeEnd = 0.0005f;
  static constexpr float kFadePerSecond = 0.0005f;
  static constexpr float kOffsetPerDegree = 12.0f;  // world units of jolt per degree of shake

  // Position and rotation (degrees) the frame is drawn with, shake included.
  Vec2 ViewPosition() const;
  float ViewRotation() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float amount_ = 0, fade_ = 0, fadeStart_ = 0;
  float shakeRotation_ = 0;
  Vec2 shakeOffset_;
  Random random_{0xca3e5a4eULL};  // its own numbers: a shake never changes a seeded run
};

}  // namespace bb::platform
