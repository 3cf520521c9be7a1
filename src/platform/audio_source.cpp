/*
 * Turns play, seek and parameter calls into atomic writes on a shared voice, and reads back how
 * far the mixer side has got. Step runs once per engine frame: it drops a destroyed clip, follows
 * the current output, republishes gain and filter, advances the voice itself when no output holds
 * it, and notices a clip that ran out. Generation counters pair each Play and seek with the
 * mixer's answer, so a late report about an earlier one is not mistaken for the present state.
 * Replaced samples go through the output's Retire.
 */
#include "platform/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio_low_pass_filter.h"
#include "platform/audio_output.h"
#include "platform/engine.h"
#include "platform/headless/headless_audio.h"
#include "platform/log.h"

namespace bb::platform {

AudioSource::AudioSource() : voice_(std::make_shared<AudioVoice>()) {}

AudioSource::~AudioSource() {
  // Needed when OnDestroy has not run: the event's callback captures this and must not outlive it.
  if (subscribed_ && engine_) engine_->afterInput.RemoveOwner(this);
  DetachFromOutput();
}

void AudioSource::Awake() {
  engine_ = &gameObject().engine();
  engine_->afterInput.Add([this](Engine& e) { Step(e.unscaledDeltaTime); }, this);
  subscribed_ = true;
  AttachToOutput();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  if (subscribed_) engine_->afterInput.RemoveOwner(this);
  subscribed_ = false;
  DetachFromOutput();
}

// ---- clip

bool AudioSource::ClipGone() const { return clip_ && clip_->isDestroyed(); }

std::shared_ptr<AudioClip> AudioSource::clip() const { return ClipGone() ? nullptr : clip_; }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Stopping first rewinds to 0, so the new clip does not inherit the old one's position.
  Stop();
  clip_ = std::move(clip);
  PublishClip(clip_ ? clip_->data() : nullptr);
}

void AudioSource::PublishClip(std::shared_ptr<ClipData> data) {
  // The new pointer is published before the old samples are retired; the other way round, a buffer
  // begun after the stamp could still load the old pointer. Without an output the old reference is
  // dropped on return.
  voice_->clip.store(data.get());
  std::shared_ptr<ClipData> old = std::exchange(clipData_, std::move(data));
  // The mixer may be reading the old samples right now.
  if (AudioOutput* output = AudioOutput::Find(outputId_)) output->Retire(std::move(old));
}

// ---- playback

void AudioSource::Play() {
  if (!clip()) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("Cannot play a disabled audio source on " + gameObject().name());
    return;
  }
  // Only a sounding player rewinds; a paused one goes on from where it stands.
  if (isPlaying()) Seek(0);
  playing_ = true;
  paused_ = false;
  // Gain and filter are brought up to date before the voice starts, so its first buffer does not
  // use last frame's values.
  PublishMix();
  voice_->paused.store(false);
  voice_->playing.store(true);
  // The new generation makes Acquire clear its ended flag and makes an older endedGen stop
  // matching.
  voice_->playGen.store(++playGen_);
}

void AudioSource::Pause() {
  if (!playing_) return;
  paused_ = true;
  voice_->paused.store(true);
}

void AudioSource::UnPause() {
  paused_ = false;
  voice_->paused.store(false);
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  voice_->playing.store(false);
  voice_->paused.store(false);
  Seek(0);
}

// Comparing endedGen here reports the end as soon as the mixer has stored it, before Step clears
// playing_.
bool AudioSource::isPlaying() const {
  return playing_ && !paused_ && !ClipGone() && voice_->endedGen.load() != playGen_;
}

// ---- position

void AudioSource::Seek(double position) {
  const double frames = clipData_ ? static_cast<double>(clipData_->frames) : 0.0;
  // A 1000-frame clip allows 0 to 999; with no clip the position is 0.
  position = std::clamp(position, 0.0, std::max(0.0, frames - 1.0));
  // The target is stored before its generation, so a mixer that sees the new count also finds the
  // new target.
  voice_->seekTo.store(position);
  voice_->seekGen.store(++seekGen_);
}

double AudioSource::Position() const {
  // Until the mixer has taken up the latest seek, its own position is stale and the requested
  // target is reported.
  if (voice_->appliedSeekGen.load() != seekGen_) return voice_->seekTo.load();
  return voice_->position.load();
}

// The small offset keeps a position such as 99.9999999, short of 100 by rounding, from reading as
// 99.
int AudioSource::timeSamples() const { return static_cast<int>(std::floor(Position() + 1e-6)); }

void AudioSource::SetTimeSamples(int samples) { Seek(samples); }

float AudioSource::time() const {
  if (!clipData_) return 0;
  return static_cast<float>(Position() / clipData_->frequency);
}

void AudioSource::SetTime(float seconds) {
  if (!clipData_) return;
  Seek(static_cast<double>(seconds) * clipData_->frequency);
}

double AudioSource::HeardTime(double now, bool* rendering) const {
  if (rendering) *rendering = false;
  if (!clipData_ || clipData_->frequency <= 0) return 0;
  const double rate = clipData_->frequency;
  if (!AudioOutput::Find(outputId_) || voice_->appliedSeekGen.load() != seekGen_) return Position() / rate;
  const AudioVoice::RenderClock c = voice_->ReadClock();
  if (c.at < 0) return Position() / rate;
  if (rendering) *rendering = true;
  // With start 1000, step 44100, at 10.000 and latency 0.020, now = 10.025 gives 1000 + 0.005 *
  // 44100 = 1220.5. While paused, step is 0 and the result stays at start.
  const double heard = c.start + (now - c.at - c.latency) * c.step;
  return std::min(heard, c.end) / rate;
}

std::optional<double> AudioSource::HeardAt(double position) const {
  if (!clipData_ || !AudioOutput::Find(outputId_)) return std::nullopt;
  AudioVoice::RenderClock c;
  if (!voice_->FindClock(position, c)) return std::nullopt;
  // The inverse of HeardTime's line. FindClock accepts only clocks with a step above 0, so the
  // division is defined.
  return c.at + c.latency + (position - c.start) / c.step;
}

// ---- parameters

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  PublishMix();
}

void AudioSource::SetPitch(float pitch) {
  // NaN is tested separately, as a comparison with it would not reliably give 0.
  pitch_ = std::isnan(pitch) ? 0.0f : std::max(0.0f, pitch);
  voice_->pitch.store(pitch_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  voice_->loop.store(loop);
}

void AudioSource::PublishMix() {
  const float groupGain = outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
  voice_->gain.store(volume_ * groupGain);
  float cutoff = 0;
  float q = 0.70710678f;
  const auto* filter = gameObject().GetComponent<AudioLowPassFilter>();
  if (filter && filter->isActiveAndEnabled()) {
    // A cutoff of 0 tells the mixer there is no filter, so an enabled one is held at 1 Hz or more.
    cutoff = std::max(1.0f, filter->cutoffFrequency);
    q = filter->lowpassResonanceQ;
  }
  voice_->cutoff.store(cutoff);
  voice_->resonanceQ.store(q);
}

// ---- the frame step

void AudioSource::AttachToOutput() {
  AudioOutput* current = AudioOutput::Current();
  const std::uint64_t currentId = current ? current->id() : 0;
  // Also covers no output on both sides, 0 and 0. A player refused for lack of a slot keeps id 0
  // and therefore asks again at its next step.
  if (currentId == outputId_) return;
  DetachFromOutput();
  if (current && current->Attach(voice_)) {
    outputId_ = currentId;
  } else if (current) {
    Log::Warning("Audio output has no free voice; a player stays silent");
  }
}

void AudioSource::DetachFromOutput() {
  if (AudioOutput* output = AudioOutput::Find(outputId_)) {
    output->Detach(voice_.get());
    // The mixer may still be inside a buffer reading these samples, so the output holds a
    // reference even if this player goes away.
    output->Retire(clipData_);
  }
  outputId_ = 0;
}

void AudioSource::Step(double unscaledSeconds) {
  if (ClipGone()) {
    Stop();
    clip_.reset();
    PublishClip(nullptr);
  }
  AttachToOutput();
  PublishMix();
  if (AudioOutput* output = AudioOutput::Find(outputId_)) {
    output->Collect();
  } else {
    HeadlessAudio::Advance(*voice_, unscaledSeconds);
  }
  // The end counts only if it belongs to the latest Play; a restart since then has a higher
  // playGen_.
  if (playing_ && voice_->endedGen.load() == playGen_) {
    playing_ = false;
    paused_ = false;
    voice_->playing.store(false);
  }
}

// ---- spectrum

void AudioSource::GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) {
  // Zeroed first, so each early return below leaves a silent spectrum.
  std::fill(samples.begin(), samples.end(), 0.0f);
  const size_t n = samples.size();
  if (n < 64 || n > 8192 || (n & (n - 1)) != 0) {
    Log::Error("GetSpectrumData needs a power of two from 64 to 8192 samples, not " + std::to_string(n));
    return;
  }
  if (!isPlaying() || !clipData_ || channel < 0 || channel >= clipData_->channels) return;
  const std::int64_t size = static_cast<std::int64_t>(2 * n);
  const std::int64_t end = timeSamples();
  const std::int64_t frames = clipData_->frames;
  const int ch = clipData_->channels;
  const float gain = voice_->gain.load();
  window_.assign(static_cast<size_t>(size), 0.0f);
  for (std::int64_t i = 0; i < size; ++i) {
    std::int64_t f = end - size + i;
    // For 64 outputs the window is 128 frames; at position 100 it begins at -28, which a
    // 1000-frame loop reads as 972. Without loop, or if one wrap is not enough, the entry stays
    // zero.
    if (f < 0 && loop_) f += frames;
    if (f < 0 || f >= frames) continue;
    window_[static_cast<size_t>(i)] = clipData_->samples[static_cast<size_t>(f * ch + channel)] * gain;
  }
  spectrum_.Compute(window_, window, samples);
}

}  // namespace bb::platform
