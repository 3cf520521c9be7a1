/*
 * Sets up one object with two burst-only particle emitters and fires them at points in the world.
 * Build creates and tunes both and stores them in the component; the static Kill and Dash later
 * find them through Instance and do nothing while there is none. Both end in BurstAt, which moves
 * the shared emitter to the spot and then bursts it.
 */
#include "combat/fight_particles.h"

#include "platform/engine.h"

namespace bb {

void FightParticles::Awake() { ClaimInstance(); }

FightParticles* FightParticles::Build(platform::Engine& engine) {
  platform::GameObject* root = engine.CreateObject("FightParticles");
  auto* effects = root->AddComponent<FightParticles>();

  auto* sparks = engine.CreateObject("sparks", root)->AddComponent<platform::Particles>();
  sparks->picture = "sprites/effects/spark";
  sparks->playing = false;  // bursts only
  sparks->minLife = 0.25f;
  sparks->maxLife = 0.55f;
  sparks->minSpeed = 260;
  sparks->maxSpeed = 620;
  sparks->spreadDegrees = 360;
  sparks->gravity = {0, -900};
  sparks->startSize = 34;
  sparks->endSize = 6;
  sparks->startColor = {1, 0.92f, 0.45f, 1};
  sparks->endColor = {1, 0.35f, 0.1f, 0};
  sparks->maxParticles = 240;
  sparks->order = 60;
  effects->sparks = sparks;

  auto* dust = engine.CreateObject("dust", root)->AddComponent<platform::Particles>();
  dust->picture = "sprites/effects/dust";
  dust->playing = false;
  dust->minLife = 0.35f;
  dust->maxLife = 0.7f;
  dust->minSpeed = 60;
  dust->maxSpeed = 200;
  dust->spreadDegrees = 50;
  dust->gravity = {0, 60};  // the puff drifts up as it thins
  dust->startSize = 40;
  dust->endSize = 90;
  dust->startColor = {0.93f, 0.89f, 0.8f, 0.8f};
  dust->endColor = {0.7f, 0.66f, 0.6f, 0};
  dust->maxParticles = 120;
  dust->order = 6;  // on the ground, behind the figures
  effects->dust = dust;
  return effects;
}

void FightParticles::BurstAt(platform::Particles* emitter, platform::Vec3 at, int count) {
  if (!emitter) return;
  emitter->gameObject().SetWorldPosition(at);
  emitter->Burst(count);
}

void FightParticles::Kill(platform::Vec3 feet) {
  if (!Instance) return;
  // Only the height is shifted: feet at y = 100 put the sparks at y = 260.
  BurstAt(Instance->sparks, {feet.x, feet.y + kSparkHeight, feet.z}, kSparksPerKill);
}

void FightParticles::Dash(platform::Vec3 feet, bool towardsLeft) {
  // The dust emitter is checked here as well as in BurstAt, because its direction is written
  // before BurstAt is reached.
  if (!Instance || !Instance->dust) return;
  // Kicked back against the slide, a little above the ground.
  Instance->dust->direction = towardsLeft ? 15.0f : 165.0f;
  BurstAt(Instance->dust, feet, kDustPerDash);
}

}  // namespace bb
