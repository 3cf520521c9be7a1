/*
 * Mixes the attached voices into a stereo buffer and keeps what the mixer reads alive until it is
 * done with it. Render walks the slots; MixVoice takes up the voice's commands, resamples, filters
 * and ramps its clip, then reports the position and a render clock. The main thread owns voices
 * through held_ and shows the mixer raw pointers in slots_. Anything the mixer could reach must be
 * hidden from it first and retired second, because the started_ and finished_ counters decide when
 * Collect may free it.
 */
#include "platform/audio_output.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/audio_low_pass_filter.h"
#include "platform/monotonic_clock.h"

namespace bb::platform {

namespace {

std::atomic<AudioOutput*> gCurrent{nullptr};
// Ids start at 1, which leaves 0 free to mean no output.
std::atomic<std::uint64_t> gNextId{1};
std::mutex gLiveMutex;
std::vector<AudioOutput*> gLive;

// Filter coefficients are refreshed every this many frames while the cutoff glides.
constexpr int kFilterBlock = 32;
// Time constant of the cutoff glide.
constexpr double kGlideSeconds = 0.002;

void SetFilter(AudioVoice::Mix& m, float cutoff, float q, int rate) {
  const auto c = AudioLowPassFilter::Design(cutoff, q, rate);
  m.cutoff = cutoff;
  m.a1 = c.a1;
  m.a2 = c.a2;
  m.a3 = c.a3;
}

// One step of the state-variable low-pass; z holds its two integrator states.
inline float LowPass(const AudioVoice::Mix& m, float z[2], float x) {
  const float v3 = x - z[1];
  const float v1 = m.a1 * z[0] + m.a2 * v3;
  const float v2 = z[1] + m.a2 * z[0] + m.a3 * v3;
  z[0] = 2 * v1 - z[0];
  z[1] = 2 * v2 - z[1];
  return v2;
}

}  // namespace

AudioOutput::AudioOutput(int outputRate) : outputRate_(outputRate), id_(gNextId.fetch_add(1)) {
  const std::lock_guard lock(gLiveMutex);
  gLive.push_back(this);
}

AudioOutput::~AudioOutput() {
  AudioOutput* self = this;
  // Clears the current output only if it is still this one; a different output made current since
  // then stays.
  gCurrent.compare_exchange_strong(self, nullptr);
  const std::lock_guard lock(gLiveMutex);
  std::erase(gLive, this);
}

AudioOutput* AudioOutput::Find(std::uint64_t id) {
  const std::lock_guard lock(gLiveMutex);
  for (AudioOutput* o : gLive)
    if (o->id_ == id) return o;
  return nullptr;
}

AudioOutput* AudioOutput::Current() { return gCurrent.load(); }
void AudioOutput::SetCurrent(AudioOutput* output) { gCurrent.store(output); }

bool AudioOutput::Attach(std::shared_ptr<AudioVoice> voice) {
  Collect();
  for (int i = 0; i < kMaxVoices; ++i) {
    // A voice already in a slot is not added again, or it would be mixed twice.
    if (held_[i] == voice) return true;
  }
  for (int i = 0; i < kMaxVoices; ++i) {
    if (!held_[i]) {
      held_[i] = std::move(voice);
      slots_[i].store(held_[i].get());
      return true;
    }
  }
  return false;
}

void AudioOutput::Detach(const AudioVoice* voice) {
  for (int i = 0; i < kMaxVoices; ++i) {
    if (held_[i].get() == voice && voice) {
      // The slot is emptied before Retire takes its stamp, so a buffer begun after the stamp
      // cannot pick the voice up.
      slots_[i].store(nullptr);
      Retire(std::move(held_[i]));
      held_[i].reset();
    }
  }
  Collect();
}

void AudioOutput::Retire(std::shared_ptr<const void> thing) {
  if (!thing) return;
  // Every buffer begun before this point may still use it; later ones cannot see it.
  retired_.push_back({started_.load(), std::move(thing)});
}

// With 5 buffers started and 4 finished, an item is stamped 5 and is freed once finished_ reaches
// 5.
void AudioOutput::Collect() {
  const std::uint64_t done = finished_.load();
  std::erase_if(retired_, [done](const Retired& r) { return done >= r.stamp; });
}

void AudioOutput::Render(float* out, int frames) { Render(out, frames, MonotonicSeconds()); }

void AudioOutput::Render(float* out, int frames, double renderedAt) {
  started_.fetch_add(1);
  for (auto& slot : slots_) {
    if (AudioVoice* v = slot.load()) MixVoice(*v, out, frames, renderedAt);
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  // Counted after the last access to voices and clips, since Collect frees on the strength of this
  // number.
  finished_.fetch_add(1);
}

void AudioOutput::MixVoice(AudioVoice& v, float* out, int frames, double renderedAt) {
  const ClipData* clip = v.Acquire();
  AudioVoice::Mix& m = v.mix;
  if (!clip) {
    // Paused or stopped: this buffer holds the voice where it stands.
    v.PublishClock({m.position, m.position, renderedAt, latency(), 0});
    return;
  }
  const double startPosition = m.position;
  const float* s = clip->samples.data();
  const int ch = clip->channels;
  const std::int64_t total = clip->frames;
  const bool loop = v.loop.load();
  // Clip frames per output frame: a 22050 Hz clip at pitch 1 into 44100 Hz gives 0.5.
  const double step = std::max(0.0f, v.pitch.load()) * static_cast<double>(clip->frequency) / outputRate_;

  // The gain moves linearly across the buffer so volume and mixer changes do not click.
  const float target = v.gain.load();
  const float g0 = m.gain < 0 ? target : m.gain;
  const float dg = (target - g0) / static_cast<float>(frames);

  const float cutoffTarget = v.cutoff.load();
  const float q = v.resonanceQ.load();
  const bool filter = cutoffTarget > 0;
  // A filter that comes on starts with cleared state and directly at its target, as there is no
  // running cutoff to glide from.
  if (filter && !m.filterOn) {
    std::fill(&m.z[0][0], &m.z[0][0] + 4, 0.0f);
    SetFilter(m, cutoffTarget, q, outputRate_);
  }
  m.filterOn = filter;
  // Share of the remaining log distance covered per block: at 44100 Hz, 1 - exp(-32 / 88.2), about
  // 0.30.
  const float glide = static_cast<float>(1.0 - std::exp(-kFilterBlock / (kGlideSeconds * outputRate_)));

  double pos = m.position;
  bool ended = false;
  for (int n = 0; n < frames; ++n) {
    if (filter && n % kFilterBlock == 0 && m.cutoff != cutoffTarget) {
      // Glide in log frequency: an equal step in pitch each block.
      const float ratio = cutoffTarget / m.cutoff;
      const float next = std::abs(ratio - 1.0f) < 1e-4f ? cutoffTarget : m.cutoff * std::pow(ratio, glide);
      SetFilter(m, next, q, outputRate_);
    }
    const auto i = static_cast<std::int64_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(i));
    // After the last frame a loop blends into frame 0; without loop, -1 makes the neighbour
    // silence.
    const std::int64_t j = i + 1 < total ? i + 1 : (loop ? 0 : -1);
    const float* a = s + i * ch;
    const float l0 = a[0], r0 = ch > 1 ? a[1] : l0;
    float l1 = 0, r1 = 0;
    if (j >= 0) {
      const float* b = s + j * ch;
      l1 = b[0];
      r1 = ch > 1 ? b[1] : l1;
    }
    float l = l0 + (l1 - l0) * frac;
    float r = r0 + (r1 - r0) * frac;
    if (filter) {
      l = LowPass(m, m.z[0], l);
      r = LowPass(m, m.z[1], r);
    }
    const float g = g0 + dg * static_cast<float>(n);
    out[2 * n] += l * g;
    out[2 * n + 1] += r * g;
    pos += step;
    if (pos >= static_cast<double>(total)) {
      if (!loop) {
        ended = true;
        break;
      }
      // A remainder, not one subtraction, because a step may be longer than a very short clip.
      pos = std::fmod(pos, static_cast<double>(total));
    }
  }
  m.gain = target;
  v.Finish(pos, ended);
  // A clip that ran out is heard up to its end; a loop that wrapped starts the clock afresh.
  const double reached = ended ? static_cast<double>(total) : pos;
  // 256 frames at step 1 from 900 in a 1000-frame loop reach 156, so start becomes -100 and the
  // clock stays a straight line.
  const double start = reached < startPosition ? reached - step * frames : startPosition;
  v.PublishClock({start, reached, renderedAt, latency(), step * outputRate_});
}

}  // namespace bb::platform
