#pragma once
// A clip of sound held in memory as interleaved float samples. Clips are
// shared (std::shared_ptr) between loaders, players and the analyser and are
// destroyed explicitly; a player holding a destroyed clip stops.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace bb::platform {

// Something worked out from a clip's samples while they were written (the
// analyser's frame spectra, say), kept with them so that it need not be worked
// out again. Whoever reads it checks it is the kind it expects.
struct ClipDerived {
  virtual ~ClipDerived() = default;
};

// The samples of a clip as the mixer sees them. Shared with the mixer thread,
// which keeps its own reference, so destroying a clip never frees memory a
// callback is still reading.
struct ClipData {
  struct Free {
    Free() noexcept : bytes(0) {}
    explicit Free(std::size_t blockBytes) noexcept : bytes(blockBytes) {}
    std::size_t bytes;  // of a song-sized block (see AudioClip::ReleaseSpareSamples); 0: from malloc
    void operator()(float* p) const;
  };
  std::unique_ptr<float[], Free> storage;
  std::span<float> samples;  // interleaved, channels x frames, in storage
  int channels = 1;
  int frequency = 44100;
  std::int64_t frames = 0;
  std::atomic<bool> destroyed{false};
  // Set once the samples are final; dropped whenever they are handed out for writing.
  std::atomic<std::shared_ptr<const ClipDerived>> derived;
};

class AudioClip {
 public:
  // An empty (silent) clip. Channels and frequency must be positive and the
  // length not negative; otherwise no clip is made and the reason is logged.
  static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
  // The same with samples left unset, for a decoder that writes every one of
  // them before the clip is handed out (saves a pass over a whole song).
  static std::shared_ptr<AudioClip> CreateForOverwrite(std::string name, int lengthSamples, int channels,
                                                       int frequency);

  // A song's samples, once freed, are kept for the next song (at most one
  // block, of at most kSpareSampleBytes): fresh memory costs the kernel a
  // zeroed page per touch, and on a virtual machine whose host has taken the
  // memory back a fault on the host too, while a player importing one song
  // after another can write each into the last one's pages. This lets the
  // kept block go (on low memory, say); true when there was one.
  static bool ReleaseSpareSamples();
  // The bytes of the block kept now (0 when none).
  static std::size_t SpareSampleBytes();
  static constexpr std::size_t kSpareSampleBytes = std::size_t{128} << 20;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Samples per channel.
  int samples() const { return samples_; }
  // Seconds.
  float length() const { return static_cast<float>(static_cast<double>(samples_) / frequency_); }

  // Interleaved values starting at sample frame `offsetSamples`. Writing into
  // a clip that is playing (a streamed load does) is allowed; the sound card's
  // mixer reads each value once per buffer without a lock, so a sample written
  // while it is being mixed may sound with its old or its new value. Reads and
  // writes that run past the end continue at the start of the clip, as for a
  // looping song. False (and nothing copied) for a destroyed clip, a negative
  // offset or an empty clip.
  bool GetData(std::span<float> data, int offsetSamples) const;
  bool SetData(std::span<const float> data, int offsetSamples);

  // Direct read-only view of all interleaved samples (empty once destroyed):
  // for the analyser, which reads many windows per frame.
  std::span<const float> Samples() const;

  // Writable view for a loader filling a clip it has just made (empty once
  // destroyed). Drops what was derived from the samples, as SetData does.
  std::span<float> MutableSamples();

  // Releases the samples. Players holding the clip stop on their next step
  // and drop it; the memory goes when the last player lets go.
  void Destroy();
  bool isDestroyed() const { return !data_; }

  // The mixer's view; null once destroyed.
  const std::shared_ptr<ClipData>& data() const { return data_; }

  AudioClip(std::string name, int lengthSamples, int channels, int frequency, bool silent = true);

 private:
  std::string name_;
  int channels_;
  int frequency_;
  int samples_;
  std::shared_ptr<ClipData> data_;
};

}  // namespace bb::platform
