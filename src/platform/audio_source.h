#pragma once
// A music or sound player on an object: plays a clip with pitch, volume and
// loop into a mixer group, reports its position in samples and seconds, and
// gives the live spectrum of what it plays. A low-pass filter on the same
// object filters it.
//
// Players step at the start of every frame (the engine's afterInput): with an
// audio output current their position is what the sound card has consumed;
// without one they advance by the frame's unscaled time x pitch, so a whole
// run plays headlessly with no sound card.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/audio_mixer.h"
#include "platform/audio_spectrum.h"
#include "platform/audio_voice.h"
#include "platform/game_object.h"

namespace bb::platform {

class AudioOutput;

class AudioSource : public Behaviour {
 public:
  AudioSource();
  ~AudioSource() override;

  // Null when none is set or the clip has been destroyed. Setting a clip stops the player.
  std::shared_ptr<AudioClip> clip() const;
  void SetClip(std::shared_ptr<AudioClip> clip);

  // From the current position; a player already playing starts again from 0.
  void Play();
  void Pause();
  void UnPause();
  // Stops and goes back to 0.
  void Stop();
  // Playing and not paused.
  bool isPlaying() const;
  // Paused since the last Play (a paused source has not ended).
  bool isPaused() const { return paused_; }

  // Position in sample frames of the clip, and in seconds. Settable for seeking
  // (kept inside the clip).
  int timeSamples() const;
  void SetTimeSamples(int samples);
  float time() const;
  void SetTime(float seconds);

  // Seconds of the clip heard at wall time `now` (MonotonicSeconds): on a
  // sound card, the last buffer's render clock carried forward from its stamp
  // and its latency, never past what has been rendered; with none, the same as
  // time(). `rendering` tells which of the two it was.
  double HeardTime(double now, bool* rendering = nullptr) const;
  // Wall time at which the clip's frame `position` is heard, when one of the
  // last buffers rendered it (the newest that did; nullopt otherwise).
  std::optional<double> HeardAt(double position) const;

  float volume() const { return volume_; }
  void SetVolume(float volume);  // 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);  // 0 holds the position; negative counts as 0
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  // The mixer group this player outputs to (null: straight to the output).
  // The mixer must outlive its players.
  AudioMixerGroup* outputAudioMixerGroup = nullptr;

  // Fills `samples` (a power of two from 64 to 8192 long) with the magnitude
  // spectrum of the last 2 x samples.size() samples of `channel` played, as
  // heard (volume and group gain included). Zeros while nothing plays.
  void GetSpectrumData(std::span<float> samples, int channel, FFTWindow window);

  // The frame step (normally run by the engine's afterInput event).
  void Step(double unscaledSeconds);

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Seek(double position);
  void AttachToOutput();
  void DetachFromOutput();
  void PublishClip(std::shared_ptr<ClipData> data);
  void PublishMix();
  double Position() const;
  bool ClipGone() const;

  std::shared_ptr<AudioClip> clip_;
  std::shared_ptr<ClipData> clipData_;  // keeps the samples alive while the mixer may read them
  std::shared_ptr<AudioVoice> voice_;
  std::uint64_t outputId_ = 0;  // the output the voice is attached to; 0 = none
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool playing_ = false;
  bool paused_ = false;
  std::uint32_t playGen_ = 0;
  std::uint32_t seekGen_ = 0;
  bool subscribed_ = false;
  Engine* engine_ = nullptr;
  AudioSpectrum spectrum_;
  std::vector<float> window_;
};

}  // namespace bb::platform
