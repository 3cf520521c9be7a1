#include "platform/audio_clip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/log.h"

namespace bb::platform {

namespace {

bool Valid(const std::string& name, int lengthSamples, int channels, int frequency) {
  if (channels > 0 && frequency > 0 && lengthSamples >= 0) return true;
  Log::Error("Cannot create audio clip " + name + ": " + std::to_string(lengthSamples) + " samples, " +
             std::to_string(channels) + " channels, " + std::to_string(frequency) + " Hz");
  return false;
}

// A song's samples are tens of megabytes: on Linux they are laid out on huge
// pages, which spares the kernel thousands of page faults while a song is decoded.
constexpr size_t kHugePage = size_t{2} << 20;

float* Allocate(size_t count) {
  const size_t bytes = std::max<size_t>(count, 1) * sizeof(float);
  if (bytes < 2 * kHugePage) return static_cast<float*>(std::malloc(bytes));
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  auto* p = static_cast<float*>(std::aligned_alloc(kHugePage, rounded));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (p) madvise(p, rounded, MADV_HUGEPAGE);
#endif
  return p;
}

}  // namespace

void ClipData::Free::operator()(float* p) const { std::free(p); }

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
  data_->storage.reset(Allocate(count));
  if (!data_->storage) throw std::bad_alloc();
  if (silent) std::memset(data_->storage.get(), 0, count * sizeof(float));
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
  data_->derived.store(nullptr);
  const std::span<float> s = data_->samples;
  return Wrapped(s.size(), channels_, offsetSamples, data.size(), [&](size_t at, size_t done, size_t n) {
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), n, s.begin() + static_cast<std::ptrdiff_t>(at));
  });
}

std::span<const float> AudioClip::Samples() const {
  if (!data_) return {};
  data_->derived.store(nullptr);
  return data_->samples;
}

std::span<float> AudioClip::MutableSamples() {
  if (!data_) return {};
  data_->derived.store(nullptr);
  return data_->samples;
}

void AudioClip::Destroy() {
  if (!data_) return;
  data_->destroyed.store(true);
  data_.reset();
}

}  // namespace bb::platform
