#include "platform/audio_voice.h"

#include <algorithm>
#include <cmath>

namespace bb::platform {

const ClipData* AudioVoice::Acquire() {
  const std::uint32_t pg = playGen.load();
  if (pg != mix.playGen) {
    mix.playGen = pg;
    mix.ended = false;
    std::fill(&mix.z[0][0], &mix.z[0][0] + 4, 0.0f);
  }
  const std::uint32_t sg = seekGen.load();
  if (sg != mix.seekGen) {
    mix.seekGen = sg;
    mix.position = seekTo.load();
    position.store(mix.position);
    appliedSeekGen.store(sg);
  }
  if (!playing.load() || paused.load() || mix.ended) return nullptr;
  const ClipData* c = clip.load();
  if (!c || c->destroyed.load() || c->frames <= 0) return nullptr;
  if (mix.position >= static_cast<double>(c->frames))
    mix.position = loop.load() ? std::fmod(mix.position, static_cast<double>(c->frames)) : 0.0;
  return c;
}

void AudioVoice::Finish(double reached, bool ended) {
  if (ended) {
    mix.ended = true;
    mix.position = 0;
    position.store(0);
    endedGen.store(mix.playGen);
    return;
  }
  mix.position = reached;
  position.store(reached);
}

}  // namespace bb::platform
