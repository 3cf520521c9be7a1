#include "platform/sdl/sdl_audio_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/log.h"

namespace bb::platform {

SdlAudioDevice::SdlAudioDevice() = default;

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open() {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("No sound: ") + SDL_GetError());
    return false;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kRate;
  // BB_AUDIO_CARD_RATE (Hz) opens the card at another rate than the mix's, so
  // that it plays the mix that much fast or slow, as a card whose clock is off
  // does (tools/audio/clock_check.sh measures the beat clock against one).
  if (const char* rate = std::getenv("BB_AUDIO_CARD_RATE")) want.freq = std::clamp(std::atoi(rate), 8000, 192000);
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the card takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Warning(std::string("No sound: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  // SDL reports no latency of its own: a buffer rendered now is heard once the
  // one queued before it has played (BB_AUDIO_LATENCY_MS overrides, for a sink
  // known to hold more).
  double latency = static_cast<double>(have.samples) / std::max(1, have.freq);
  if (const char* ms = std::getenv("BB_AUDIO_LATENCY_MS")) latency = std::atof(ms) / 1000.0;
  output_.SetLatency(latency);
  AudioOutput::SetCurrent(&output_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioDevice::Close() {
  if (AudioOutput::Current() == &output_) AudioOutput::SetCurrent(nullptr);
  if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

void SdlAudioDevice::SetPaused(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  std::memset(stream, 0, static_cast<size_t>(bytes));
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  // SDL hands out byte buffers aligned for its sample format.
  float* out = nullptr;
  std::memcpy(&out, &stream, sizeof(out));
  device->output_.Render(out, frames);
  device->buffers_.fetch_add(1);
}

}  // namespace bb::platform
