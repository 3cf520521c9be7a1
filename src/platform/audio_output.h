#pragma once
// The mix a sound card pulls from: every attached player's voice resampled to
// the output rate with linear interpolation, its gain ramped over the buffer
// and its low-pass filter applied, summed into interleaved stereo floats.
// Render runs on the sound card's thread (or in a test or benchmark); the rest
// on the main thread. One output is current at a time; while none is, players
// advance headlessly with frame time.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_voice.h"

namespace bb::platform {

class AudioOutput {
 public:
  static constexpr int kMaxVoices = 64;

  explicit AudioOutput(int outputRate = 44100);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  static AudioOutput* Current();
  // Makes this output current (null: none). Players move to it on their next frame.
  static void SetCurrent(AudioOutput* output);
  // A live output by id (null once it is gone).
  static AudioOutput* Find(std::uint64_t id);

  int outputRate() const { return outputRate_; }
  std::uint64_t id() const { return id_; }

  // ---- mixer thread
  // Adds `frames` stereo frames of every playing voice to `out` (which the
  // caller has cleared) and limits the sum to [-1, 1].
  void Render(float* out, int frames);
  // The same, stamped with the wall time (MonotonicSeconds) it is rendered at;
  // every voice publishes its render clock with that stamp.
  void Render(float* out, int frames, double renderedAt);

  // Seconds from a buffer's render to the moment its first frame is heard,
  // as the device reports it (set by the device; any thread).
  double latency() const { return latency_.load(); }
  void SetLatency(double seconds) { latency_.store(seconds); }

  // ---- main thread
  // False when every slot is taken (the player then stays silent).
  bool Attach(std::shared_ptr<AudioVoice> voice);
  void Detach(const AudioVoice* voice);
  // Keeps `thing` alive until no buffer that may have seen it is still being mixed.
  void Retire(std::shared_ptr<const void> thing);
  // Frees what the mixer can no longer see.
  void Collect();
  size_t retiredCount() const { return retired_.size(); }

 private:
  struct Retired {
    std::uint64_t stamp;
    std::shared_ptr<const void> thing;
  };
  void MixVoice(AudioVoice& voice, float* out, int frames, double renderedAt);

  int outputRate_;
  std::uint64_t id_;
  std::array<std::atomic<AudioVoice*>, kMaxVoices> slots_{};
  std::array<std::shared_ptr<AudioVoice>, kMaxVoices> held_{};
  std::vector<Retired> retired_;
  std::atomic<std::uint64_t> started_{0};
  std::atomic<std::uint64_t> finished_{0};
  std::atomic<double> latency_{0};
};

}  // namespace bb::platform
