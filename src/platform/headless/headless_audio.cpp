/*
 * Moves a voice's position by the elapsed time without making sound, then hands the new position
 * and whether the clip ended to Finish.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <cmath>

namespace bb::platform {

void HeadlessAudio::Advance(AudioVoice& voice, double seconds) {
  const ClipData* clip = voice.Acquire();
  if (!clip) return;
  const double total = static_cast<double>(clip->frames);
  double pos = voice.mix.position + std::max(0.0, seconds) * std::max(0.0f, voice.pitch.load()) * clip->frequency;
  if (pos < total) {
    voice.Finish(pos, false);
  } else if (voice.loop.load()) {
    // The overshoot is kept, even over several loops: 2500 in a clip of 1000 frames becomes 500.
    voice.Finish(std::fmod(pos, total), false);
  } else {
    voice.Finish(0, true);
  }
}

}  // namespace bb::platform
