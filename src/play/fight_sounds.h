#pragma once
// The play scene's sounds from the scripts in sounds/: the fighter's attack
// sets, miss, hurt and equip clips with the sources that play them, the
// thrown disc's impact clips and the metronome's click.

#include <memory>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/engine.h"

namespace bb {

class PlayerCharacter;

class FightSounds {
 public:
  // Gives the fighter its clips and four sound sources on its object
  // (the voice, the two attack sources and the equip source).
  static void Dress(platform::Engine& engine, PlayerCharacter& fighter);
  // One of the disc's impact clips, drawn for each disc thrown.
  static std::shared_ptr<platform::AudioClip> DiscImpact();
  static std::shared_ptr<platform::AudioClip> Metronome();
};

}  // namespace bb
