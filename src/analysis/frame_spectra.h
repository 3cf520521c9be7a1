#pragma once
// The band sums of every analysis frame of a song: for frame i, the 2048 sample
// frames that end where it begins (the first 2048 for the first two frames, cut
// short at the end of the song) are mixed to mono, transformed and their
// magnitude bins summed over each band, exactly as the whole-song analysis does
// frame by frame. Those sums are the only part of the analysis that does not
// depend on the frames before, so they can be worked out on several threads,
// and while a song is still being decoded.
//
// Any decoder can feed it: SamplesFinal says a stretch of the song's samples is
// written for good, from any thread and in any order, and the frames whose
// window has just become whole are computed on that thread, each frame once.
// ComputeInParallel does the lot for samples that are already there.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "platform/audio_clip.h"

namespace bb::platform {
class WorkerPool;
}

namespace bb::analysis {

class FrameSpectra : public platform::ClipDerived {
 public:
  static constexpr int kWindow = 2048;
  static constexpr int kFrame = 1470;

  struct Band {
    int start = 0;  // first magnitude bin
    int end = 0;    // one past the last
    bool operator==(const Band&) const = default;
  };

  // The bands the analyser always runs (low, mid, high, all), in its order.
  static std::vector<Band> BuiltInBands();

  // For a song of `sampleFrames` sample frames of `channels` interleaved channels.
  FrameSpectra(int channels, std::int64_t sampleFrames, std::vector<Band> bands);

  int channels() const { return channels_; }
  std::int64_t sampleFrames() const { return sampleFrames_; }
  int frames() const { return frames_; }
  const std::vector<Band>& bands() const { return bands_; }

  // The sample frames [first, end) the window of frame `index` reads.
  static std::pair<std::int64_t, std::int64_t> Window(int index, std::int64_t sampleFrames);

  // Sample frames [from, to) of `samples` (the whole song, interleaved) are
  // written for good. Safe to call from several threads at once.
  void SamplesFinal(std::span<const float> samples, std::int64_t from, std::int64_t to);
  // Frames [0, upTo) not computed yet (every frame by default), on `pool`'s threads
  // and the calling one, which never waits for a helper job, only for frames: a
  // busy pool means fewer hands.
  void ComputeInParallel(std::span<const float> samples, platform::WorkerPool& pool, int upTo = -1);

  bool Ready(int index) const {
    return ready_[static_cast<std::size_t>(index)].load(std::memory_order_acquire) == kReady;
  }
  bool Complete() const { return done_.load(std::memory_order_acquire) == frames_; }
  // The band sums of frame `index`, one per band (valid once Ready(index)).
  std::span<const float> Sums(int index) const {
    return std::span(sums_).subspan(static_cast<std::size_t>(index) * bands_.size(), bands_.size());
  }

 private:
  // Frames whose whole window lies in [from, to).
  std::pair<int, int> FramesInside(std::int64_t from, std::int64_t to) const;
  void Compute(std::span<const float> samples, int first, int last);

  // A frame's state: not taken, being computed, its sums written.
  static constexpr std::uint8_t kClaimed = 1;
  static constexpr std::uint8_t kReady = 2;

  int channels_;
  std::int64_t sampleFrames_;
  int frames_;
  std::vector<Band> bands_;
  std::vector<float> sums_;
  std::unique_ptr<std::atomic<std::uint8_t>[]> ready_;
  std::atomic<int> done_{0};
  std::mutex mutex_;
  // The stretches reported final, merged, in order.
  std::vector<std::pair<std::int64_t, std::int64_t>> final_;
};

}  // namespace bb::analysis
