#include "platform/audio_clip.h"

#include <algorithm>

#include "platform/log.h"

namespace bb::platform {

namespace {

bool Valid(const std::string& name, int lengthSamples, int channels, int frequency) {
  if (channels > 0 && frequency > 0 && lengthSamples >= 0) return true;
  Log::Error("Cannot create audio clip " + name + ": " + std::to_string(lengthSamples) + " samples, " +
             std::to_string(channels) + " channels, " + std::to_string(frequency) + " Hz");
  return false;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  if (!Valid(name, lengthSamples, channels, frequency)) return nullptr;
  return std::make_shared<AudioClip>(std::move(name), lengthSamples, channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::CreateForOverwrite(std::string name, int lengthSamples, int channels,
                                                         int frequency) {
  if (!Valid(name, lengthSamples, channels, frequency)) return nullptr;
  return std::make_shared<AudioClip>(std::move(name), lengthSamples, channels, frequency, false);
}

AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency, bool silent)
    : name_(std::move(name)),
      channels_(channels),
      frequency_(frequency),
      samples_(lengthSamples),
      data_(std::make_shared<ClipData>()) {
  const size_t count = static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels);
  data_->storage = silent ? std::make_unique<float[]>(count) : std::make_unique_for_overwrite<float[]>(count);
  data_->samples = std::span<float>(data_->storage.get(), count);
  data_->channels = channels;
  data_->frequency = frequency;
  data_->frames = lengthSamples;
}

namespace {

// Copies `count` values between the clip's samples and a buffer, wrapping at the end.
template <class Copy>
bool Wrapped(size_t total, int channels, int offsetSamples, size_t count, Copy copy) {
  if (total == 0 || offsetSamples < 0) return false;
  size_t at = (static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels)) % total;
  size_t done = 0;
  while (done < count) {
    const size_t n = std::min(count - done, total - at);
    copy(at, done, n);
    done += n;
    at = 0;
  }
  return true;
}

}  // namespace

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const {
  if (!data_) return false;
  const std::span<const float> s = data_->samples;
  return Wrapped(s.size(), channels_, offsetSamples, data.size(), [&](size_t at, size_t done, size_t n) {
    std::copy_n(s.begin() + static_cast<std::ptrdiff_t>(at), n, data.begin() + static_cast<std::ptrdiff_t>(done));
  });
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
  if (!data_) return false;
  const std::span<float> s = data_->samples;
  return Wrapped(s.size(), channels_, offsetSamples, data.size(), [&](size_t at, size_t done, size_t n) {
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), n, s.begin() + static_cast<std::ptrdiff_t>(at));
  });
}

std::span<const float> AudioClip::Samples() const {
  if (!data_) return {};
  return data_->samples;
}

std::span<float> AudioClip::MutableSamples() {
  if (!data_) return {};
  return data_->samples;
}

void AudioClip::Destroy() {
  if (!data_) return;
  data_->destroyed.store(true);
  data_.reset();
}

}  // namespace bb::platform
