#pragma once
// The desktop sound card: one SDL output device (44.1 kHz, float, stereo,
// 1024 frames per buffer) whose callback renders the current AudioOutput.
// Only SDL's audio subsystem is started here. Without a sound card Open fails
// quietly (a warning) and players go on advancing headlessly.

#include <SDL.h>

#include "platform/audio_output.h"

namespace bb::platform {

class SdlAudioDevice {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kBufferFrames = 1024;

  SdlAudioDevice();
  ~SdlAudioDevice();
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // Opens the default device, starts it and makes its output current. False
  // when no device could be opened.
  bool Open();
  void Close();
  bool isOpen() const { return device_ != 0; }
  // A paused device calls no callback: lets several players start in one buffer.
  void SetPaused(bool paused);

  AudioOutput& output() { return output_; }
  // Buffers rendered so far.
  std::uint64_t buffersRendered() const { return buffers_.load(); }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  AudioOutput output_{kRate};
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  std::atomic<std::uint64_t> buffers_{0};
};

}  // namespace bb::platform
