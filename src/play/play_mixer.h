#pragma once
// The game's audio mixer: the music group under the parameter "Music" and the
// effects group (hits, voices, the metronome, discs) under "Hit1", both in dB.
// One for the whole process, so it outlives every player that outputs to it.

#include "platform/audio_mixer.h"

namespace bb {

class PlayMixer {
 public:
  static platform::AudioMixer& Shared();
  static platform::AudioMixerGroup* Music();
  static platform::AudioMixerGroup* Effects();
};

}  // namespace bb
