/*
 * Keeps the enabled cameras in a shared list and jolts the view while a shake runs. Update draws
 * one random jolt per frame, so ViewPosition and ViewRotation agree however often they are read.
 */
#include "platform/camera.h"

#include <algorithm>
#include <vector>

#include "platform/engine.h"
#include "platform/graphic.h"

namespace bb::platform {
namespace {

std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> all;
  return all;
}

}  // namespace

Camera* Camera::Main() { return Cameras().empty() ? nullptr : Cameras().front(); }

void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { std::erase(Cameras(), this); }

void Camera::Shake(float amount, float fade) {
  if (fade <= kFadeEnd) return;
  // Degrees times remaining fade decide: 2 degrees with 0.0009 left gives 0.0008, so a new 3
  // degrees at 0.0007, giving 0.0006, is ignored.
  if (shaking() && amount * (fade - kFadeEnd) < amount_ * (fade_ - kFadeEnd)) return;
  amount_ = amount;
  fade_ = fadeStart_ = fade;
}

void Camera::Update() {
  if (!shaking()) {
    shakeRotation_ = 0;
    shakeOffset_ = {};
    return;
  }
  fade_ -= kFadePerSecond * Time::deltaTime();
  const float strength = std::max(0.0f, (fade_ - kFadeEnd) / (fadeStart_ - kFadeEnd));
  const float a = amount_ * strength;
  shakeRotation_ = random_.Range(-a, a);
  shakeOffset_ = {random_.Range(-a, a) * kOffsetPerDegree, random_.Range(-a, a) * kOffsetPerDegree};
}

Vec2 Camera::ViewPosition() const {
  const Vec3 p = gameObject().WorldPosition();
  return Vec2{p.x, p.y} + shakeOffset_;
}

float Camera::ViewRotation() const { return WorldRotation(gameObject()) + shakeRotation_; }

}  // namespace bb::platform
