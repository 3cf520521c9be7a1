#include "platform/audio_clip.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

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

// A song's samples are tens of megabytes: on Linux they are mapped on whole
// huge pages, which spares the kernel thousands of page faults while a song is
// decoded, and the last song's block is kept for the next (see the header).
constexpr size_t kHugePage = size_t{2} << 20;

#if defined(__linux__)

struct SpareBlock {
  std::mutex mutex;
  void* block = nullptr;
  size_t bytes = 0;

  std::pair<void*, size_t> Take() {
    std::lock_guard lock(mutex);
    return {std::exchange(block, nullptr), std::exchange(bytes, 0)};
  }
  // Keeps `p` in place of the block kept so far, which it hands back.
  std::pair<void*, size_t> Keep(void* p, size_t size) {
    std::lock_guard lock(mutex);
    return {std::exchange(block, p), std::exchange(bytes, size)};
  }
};

// Never destroyed: a clip may still be let go while the program's statics are.
SpareBlock& Spare() {
  static auto* spare = new SpareBlock;
  return *spare;
}

void Unmap(void* p, size_t bytes) {
  if (p && bytes) ::munmap(p, bytes);
}

// `bytes` (a whole number of huge pages) of untouched memory starting on a huge page.
void* MapFresh(size_t bytes) {
  const size_t span = bytes + kHugePage;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + span;
  if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
#if defined(MADV_HUGEPAGE)
  ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

// A block of `bytes`: the kept one when there is one (cut down, or grown with
// its pages moved to a fresh aligned range), else fresh memory.
void* MapBlock(size_t bytes) {
  auto [kept, keptBytes] = Spare().Take();
  if (!kept) return MapFresh(bytes);
  if (keptBytes >= bytes) {
    Unmap(static_cast<char*>(kept) + bytes, keptBytes - bytes);
    return kept;
  }
  void* target = MapFresh(bytes);
  if (!target) {
    Unmap(kept, keptBytes);
    return nullptr;
  }
  void* moved = ::mremap(kept, keptBytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (moved != MAP_FAILED) return moved;
  Unmap(kept, keptBytes);
  return target;
}

void FreeBlock(void* p, size_t bytes) {
  if (bytes > AudioClip::kSpareSampleBytes) {
    Unmap(p, bytes);
    return;
  }
  auto [old, oldBytes] = Spare().Keep(p, bytes);
  Unmap(old, oldBytes);
}

#endif

// Storage for `count` samples, with the bytes of its block when it is one.
std::pair<float*, size_t> Allocate(size_t count) {
  const size_t bytes = std::max<size_t>(count, 1) * sizeof(float);
#if defined(__linux__)
  if (bytes >= 2 * kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    return {static_cast<float*>(MapBlock(rounded)), rounded};
  }
#endif
  return {static_cast<float*>(std::malloc(bytes)), 0};
}

}  // namespace

void ClipData::Free::operator()(float* p) const {
#if defined(__linux__)
  if (bytes) {
    FreeBlock(p, bytes);
    return;
  }
#endif
  std::free(p);
}

bool AudioClip::ReleaseSpareSamples() {
#if defined(__linux__)
  auto [kept, bytes] = Spare().Take();
  Unmap(kept, bytes);
  return kept != nullptr;
#else
  return false;
#endif
}

size_t AudioClip::SpareSampleBytes() {
#if defined(__linux__)
  std::lock_guard lock(Spare().mutex);
  return Spare().bytes;
#else
  return 0;
#endif
}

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
  const auto [block, bytes] = Allocate(count);
  data_->storage = std::unique_ptr<float[], ClipData::Free>(block, ClipData::Free{bytes});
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
