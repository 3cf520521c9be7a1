/*
 * Implements the mixer side of a voice and the render clock history both threads use. A buffer
 * calls Acquire, mixes, then Finish and PublishClock; the player reads clocks through ReadClock
 * and FindClock without locking. The mix member belongs to the mixer side, and clocks must have a
 * single writer.
 */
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
  // Seeks are taken up before the playing test, so they also apply while paused or stopped.
  if (sg != mix.seekGen) {
    mix.seekGen = sg;
    mix.position = seekTo.load();
    position.store(mix.position);
    // Stored after position, so a player that sees its seek applied does not read the position
    // from before it.
    appliedSeekGen.store(sg);
  }
  if (!playing.load() || paused.load() || mix.ended) return nullptr;
  const ClipData* c = clip.load();
  if (!c || c->destroyed.load() || c->frames <= 0) return nullptr;
  // Brings a position beyond the clip's end back in range: 1200 in a 1000-frame clip becomes 200
  // with loop, 0 without.
  if (mix.position >= static_cast<double>(c->frames))
    mix.position = loop.load() ? std::fmod(mix.position, static_cast<double>(c->frames)) : 0.0;
  return c;
}

void AudioVoice::Finish(double reached, bool ended) {
  if (ended) {
    mix.ended = true;
    mix.position = 0;
    position.store(0);
    // Names the Play that ended, so a newer Play is not taken as finished.
    endedGen.store(mix.playGen);
    return;
  }
  mix.position = reached;
  position.store(reached);
}

void AudioVoice::PublishClock(const RenderClock& c) {
  const std::uint64_t n = clocksWritten_.load();
  ClockSlot& slot = clocks_[n % kClockHistory];
  // Makes the count odd while the fields change; the second increment makes it even again.
  slot.seq.fetch_add(1);
  slot.start.store(c.start);
  slot.end.store(c.end);
  slot.at.store(c.at);
  slot.latency.store(c.latency);
  slot.step.store(c.step);
  slot.seq.fetch_add(1);
  // Raised last, so readers are pointed to this slot only once it is complete.
  clocksWritten_.store(n + 1);
}

bool AudioVoice::ReadSlot(std::uint64_t index, RenderClock& out) const {
  const ClockSlot& slot = clocks_[index % kClockHistory];
  // The mixer writes a slot in a few stores; a read that overlaps one tries again.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::uint32_t before = slot.seq.load();
    if (before % 2 != 0) continue;
    RenderClock c{slot.start.load(), slot.end.load(), slot.at.load(), slot.latency.load(), slot.step.load()};
    // An unchanged count means no write came between the loads, so the fields belong together.
    if (slot.seq.load() == before) {
      out = c;
      return true;
    }
  }
  return false;
}

AudioVoice::RenderClock AudioVoice::ReadClock() const {
  RenderClock c;
  const std::uint64_t n = clocksWritten_.load();
  if (n == 0 || !ReadSlot(n - 1, c)) return {};
  return c;
}

bool AudioVoice::FindClock(double frame, RenderClock& found) const {
  const std::uint64_t n = clocksWritten_.load();
  const std::uint64_t kept = std::min<std::uint64_t>(n, kClockHistory - 1);  // the oldest slot may be in rewriting
  // Searches newest first, so a frame rendered twice, as in a loop, gives its latest clock.
  for (std::uint64_t back = 1; back <= kept; ++back) {
    RenderClock c;
    if (!ReadSlot(n - back, c)) continue;
    if (c.at >= 0 && c.step > 0 && frame >= c.start && frame < c.end) {
      found = c;
      return true;
    }
  }
  return false;
}

}  // namespace bb::platform
