#pragma once
// The fight's particle effects: sparks where an enemy falls and a puff of dust
// at the fighter's feet when a strike slides them along the lane. Each is one
// emitter moved to the spot and burst there; how many particles a burst makes
// (and how many may be alive at once) follows the quality level.

#include "platform/particles.h"
#include "platform/single_instance.h"

namespace bb {

class FightParticles : public platform::SingleInstance<FightParticles> {
 public:
  // Particles of one burst at the top quality level.
  static constexpr int kSparksPerKill = 40;
  static constexpr int kDustPerDash = 16;
  // Above an enemy's feet, about the middle of its body.
  static constexpr float kSparkHeight = 160;

  platform::Particles* sparks = nullptr;
  platform::Particles* dust = nullptr;

  // Builds the effects object with both emitters (drawn in front of the figures).
  static FightParticles* Build(platform::Engine& engine);
  // `feet` is the fallen enemy's (or the fighter's) position in the world;
  // the dust flies away from the slide, low along the ground.
  static void Kill(platform::Vec3 feet);
  static void Dash(platform::Vec3 feet, bool towardsLeft);

 protected:
  void Awake() override;

 private:
  static void BurstAt(platform::Particles* emitter, platform::Vec3 at, int count);
};

}  // namespace bb
