#pragma once
// Playback without a sound card: a player's position advances with frame time
// x pitch x the clip's rate; pause holds it, loop wraps it, and the end of a
// clip stops the player. Players step themselves this way at the start of each
// frame (after input, before any script) whenever no audio output is current.

#include "platform/audio_voice.h"

namespace bb::platform {

class HeadlessAudio {
 public:
  static void Advance(AudioVoice& voice, double seconds);
};

}  // namespace bb::platform
