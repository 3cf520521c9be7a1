/*
 * Simulates and draws simple particles, and draws a full-screen tint. Each update moves and ages
 * the particles, removes the expired ones, then spawns what the rate has earned; Emit turns the
 * survivors into draw items, blending size and colour by age. The quality level scales the burst
 * size, the rate and the particle cap alike.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/screen.h"

namespace bb::platform {
namespace {

Color Mix(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace

float Particles::QualityShare() {
  static constexpr float kShare[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  return kShare[QualitySettings::GetQualityLevel()];
}

// Rounds up so a small burst still shows: at the lowest level 10 becomes 3 and 1 stays 1.
void Particles::Burst(int count) { Spawn(static_cast<int>(std::ceil(static_cast<float>(count) * QualityShare()))); }

void Particles::Spawn(int count) {
  const Vec3 origin = gameObject().WorldPosition();
  const int cap = std::max(1, static_cast<int>(std::lround(static_cast<float>(maxParticles) * QualityShare())));
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) {
    // The spread is centred on the direction: 30 degrees gives up to 15 either way.
    const float angle = (direction + random_.Range(-spreadDegrees * 0.5f, spreadDegrees * 0.5f)) * 3.14159265f / 180;
    const float speed = random_.Range(minSpeed, maxSpeed);
    particles_.push_back({{origin.x, origin.y},
                          {std::cos(angle) * speed, std::sin(angle) * speed},
                          0,
                          random_.Range(minLife, maxLife)});
  }
}

void Particles::Simulate(float dt) {
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity = p.velocity + gravity * dt;
    p.position = p.position + p.velocity * dt;
  }
  // Removal before spawning frees room under the cap.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!playing) return;
  // Carries fractions between frames: at rate 10, full quality and 0.016 s steps, 0.16 is added
  // each time, so the seventh step spawns one and keeps 0.12. Particles refused by the cap are not
  // owed again.
  owed_ += rate * QualityShare() * dt;
  const int n = static_cast<int>(owed_);
  owed_ -= static_cast<float>(n);
  Spawn(n);
}

void Particles::Update() { Simulate(Time::deltaTime()); }

void Particles::Emit(const DrawContext& ctx) {
  for (const auto& p : particles_) {
    // A zero lifetime would divide by zero, so it counts as fully aged.
    const float t = p.life > 0 ? p.age / p.life : 1;
    float size = Lerp(startSize, endSize, t);
    Vec2 at = p.position;
    if (space == Space::World) {
      at = ctx.WorldToDesign({p.position.x, p.position.y, 0});
      size *= ctx.WorldToDesignScale();
    }
    DrawItem d;
    d.picture = picture;
    d.color = Tinted(Mix(startColor, endColor, t));
    d.dst = {at.x - size * 0.5f, at.y - size * 0.5f, size, size};
    d.source = this;
    ctx.Add(std::move(d));
  }
}

void ScreenTint::Emit(const DrawContext& ctx) {
  DrawItem d;
  d.color = Tinted(color);
  d.dst = {0, 0, 1920, 1080};
  d.source = this;
  ctx.Add(std::move(d));
}

}  // namespace bb::platform
