#pragma once
// A simple particle emitter: particles leave its object's position with a
// random direction and speed, fall with gravity, shrink and fade between two
// colours over their life. World space unless told otherwise.

#include <vector>

#include "platform/graphic.h"
#include "platform/random.h"

namespace bb::platform {

struct Particle {
  Vec2 position, velocity;
  float age = 0, life = 1;
};

class Particles : public Graphic {
 public:
  Particles() { space = Space::World; }
  float rate = 20;  // particles per second while playing
  float minLife = 0.6f, maxLife = 1.2f;
  float minSpeed = 60, maxSpeed = 160;
  float spreadDegrees = 360;  // around `direction`
  float direction = 90;       // degrees, 0 = +x, 90 = up (world) / down (screen is y down)
  Vec2 gravity{0, -200};
  float startSize = 24, endSize = 4;
  Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
  int maxParticles = 500;  // at the top quality level
  bool playing = true;

  void Play() { playing = true; }
  void Stop() { playing = false; }
  // `count` particles at the top quality level, a share of them below it.
  void Burst(int count);
  // The share of `rate`, bursts and `maxParticles` the quality level allows:
  // a quarter at the lowest level, all at the top one.
  static float QualityShare();
  void Clear() { particles_.clear(); }
  const std::vector<Particle>& particles() const { return particles_; }

  void Emit(const DrawContext& ctx) override;
  void Simulate(float dt);

 protected:
  void Update() override;

 private:
  void Spawn(int count);

  std::vector<Particle> particles_;
  float owed_ = 0;
  Random random_{0x9a271c1eULL};
};

class ScreenTint : public Graphic {
 public:
  // A plain colour over the whole screen (the damage flash); drawn above the
  // world and below the UI by default.
  ScreenTint() {
    color = {1, 0, 0, 0};
    order = -1;
  }
  void Emit(const DrawContext& ctx) override;
};

}  // namespace bb::platform
