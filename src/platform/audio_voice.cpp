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

void AudioVoice::PublishClock(const RenderClock& c) {
  clockSeq.fetch_add(1);
  clockStart.store(c.start);
  clockEnd.store(c.end);
  clockAt.store(c.at);
  clockLatency.store(c.latency);
  clockStep.store(c.step);
  clockSeq.fetch_add(1);
}

AudioVoice::RenderClock AudioVoice::ReadClock() const {
  for (;;) {
    const std::uint32_t before = clockSeq.load();
    if (before % 2 != 0) continue;
    RenderClock c{clockStart.load(), clockEnd.load(), clockAt.load(), clockLatency.load(), clockStep.load()};
    if (clockSeq.load() == before) return c;
  }
}

}  // namespace bb::platform
