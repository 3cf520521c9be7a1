#include "analysis/frame_spectra.h"

#include <algorithm>

#include "analysis/fast_fourier.h"
#include "analysis/signal_math.h"
#include "platform/worker_pool.h"

namespace bb::analysis {
namespace {

constexpr int kChunk = 32;

// One thread's transform and buffers (the transform keeps tables of its size).
struct Scratch {
  FastFourier fourier;
  std::vector<float> window;
  std::vector<float> mono;
  std::vector<float> magnitude;
  std::vector<int> starts;
  std::vector<int> ends;
};

Scratch& ThreadScratch(int channels, const std::vector<FrameSpectra::Band>& bands) {
  thread_local Scratch scratch;
  scratch.window.resize(static_cast<std::size_t>(channels) * FrameSpectra::kWindow);
  scratch.mono.resize(FrameSpectra::kWindow);
  scratch.magnitude.resize(FrameSpectra::kWindow / 2);
  scratch.starts.clear();
  scratch.ends.clear();
  for (const auto& band : bands) {
    scratch.starts.push_back(band.start);
    scratch.ends.push_back(band.end);
  }
  return scratch;
}

}  // namespace

std::vector<FrameSpectra::Band> FrameSpectra::BuiltInBands() { return {{0, 30}, {30, 350}, {370, 900}, {0, 350}}; }

FrameSpectra::FrameSpectra(int channels, std::int64_t sampleFrames, std::vector<Band> bands)
    : channels_(std::max(channels, 1)),
      sampleFrames_(std::max<std::int64_t>(sampleFrames, 0)),
      frames_(static_cast<int>(sampleFrames_ / kFrame)),
      bands_(std::move(bands)),
      sums_(static_cast<std::size_t>(frames_) * bands_.size(), 0.0f),
      ready_(std::make_unique<std::atomic<std::uint8_t>[]>(static_cast<std::size_t>(frames_))) {}

std::pair<std::int64_t, std::int64_t> FrameSpectra::Window(int index, std::int64_t sampleFrames) {
  const std::int64_t first = std::max<std::int64_t>(0, std::int64_t{index} * kFrame - kWindow);
  return {first, std::min(first + kWindow, sampleFrames)};
}

std::pair<int, int> FrameSpectra::FramesInside(std::int64_t from, std::int64_t to) const {
  // Windows start at max(0, i x 1470 - 2048) and end 2048 later, or at the song's end.
  std::int64_t first = from <= 0 ? 0 : (from + kWindow + kFrame - 1) / kFrame;
  std::int64_t last = 0;
  if (to >= sampleFrames_) {
    last = frames_;
  } else if (to >= kWindow) {
    last = to / kFrame + 1;
  }
  first = std::min<std::int64_t>(first, frames_);
  last = std::clamp<std::int64_t>(last, first, frames_);
  return {static_cast<int>(first), static_cast<int>(last)};
}

void FrameSpectra::SamplesFinal(std::span<const float> samples, std::int64_t from, std::int64_t to) {
  from = std::max<std::int64_t>(from, 0);
  to = std::min(to, sampleFrames_);
  if (from >= to) return;
  // The frames of the merged stretch, less those already inside one of the
  // stretches it swallowed (those were computed when that stretch came in).
  std::vector<std::pair<int, int>> known;
  std::pair<int, int> range;
  {
    std::lock_guard lock(mutex_);
    std::int64_t lo = from, hi = to;
    auto it = final_.begin();
    while (it != final_.end() && it->second < lo) ++it;
    auto end = it;
    while (end != final_.end() && end->first <= hi) {
      known.push_back(FramesInside(end->first, end->second));
      lo = std::min(lo, end->first);
      hi = std::max(hi, end->second);
      ++end;
    }
    it = final_.erase(it, end);
    final_.insert(it, {lo, hi});
    range = FramesInside(lo, hi);
  }
  int at = range.first;
  for (const auto& [first, last] : known) {
    if (first > at) Compute(samples, at, std::min(first, range.second));
    at = std::max(at, last);
  }
  if (at < range.second) Compute(samples, at, range.second);
}

void FrameSpectra::Compute(std::span<const float> samples, int first, int last) {
  if (first >= last) return;
  Scratch& s = ThreadScratch(channels_, bands_);
  const std::size_t values = std::min(samples.size(), static_cast<std::size_t>(sampleFrames_) * channels_);
  for (int index = first; index < last; ++index) {
    std::uint8_t expected = 0;
    if (!ready_[static_cast<std::size_t>(index)].compare_exchange_strong(expected, kClaimed)) continue;
    const std::size_t start = static_cast<std::size_t>(Window(index, sampleFrames_).first) * channels_;
    const std::size_t take = start < values ? std::min(s.window.size(), values - start) : 0;
    if (take == s.window.size()) {
      // A whole window is mixed where it lies.
      SignalMath::MonoMix(samples.subspan(start, take), s.mono, channels_);
    } else {
      std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), take, s.window.begin());
      std::fill(s.window.begin() + static_cast<std::ptrdiff_t>(take), s.window.end(), 0.0f);
      SignalMath::MonoMix(s.window, s.mono, channels_);
    }
    s.fourier.RealFFT(s.mono, true);
    SignalMath::Magnitude(s.mono, s.magnitude);
    const auto out = std::span(sums_).subspan(static_cast<std::size_t>(index) * bands_.size(), bands_.size());
    SignalMath::BandSums(s.magnitude, s.starts, s.ends, out);
    ready_[static_cast<std::size_t>(index)].store(kReady, std::memory_order_release);
    done_.fetch_add(1, std::memory_order_acq_rel);
    done_.notify_all();
  }
}

void FrameSpectra::ComputeInParallel(std::span<const float> samples, platform::WorkerPool& pool, int upTo) {
  const int frames = upTo < 0 ? frames_ : std::min(upTo, frames_);
  if (Complete()) return;
  struct Chunks {
    std::atomic<int> next{0};
    std::atomic<int> busy{0};  // helpers between their first take and their last chunk's end
  };
  auto chunks = std::make_shared<Chunks>();
  const int count = (frames + kChunk - 1) / kChunk;
  // A helper touches this object and the samples only for the chunks it takes.
  // Every chunk is taken before the caller's own loop ends, and the caller then
  // waits for the busy helpers, so none is still in here once it returns (the
  // caller may compute a frame a helper is still on; both reach the end).
  const auto work = [this, chunks, samples, count, frames] {
    chunks->busy.fetch_add(1, std::memory_order_acq_rel);
    for (int chunk; (chunk = chunks->next.fetch_add(1)) < count;) {
      Compute(samples, chunk * kChunk, std::min(frames, (chunk + 1) * kChunk));
    }
    if (chunks->busy.fetch_sub(1, std::memory_order_acq_rel) == 1) chunks->busy.notify_all();
  };
  try {
    for (int i = 0; i < std::min(pool.ThreadCount(), count - 1); ++i) pool.Submit(work);
  } catch (const std::exception&) {
    // Fewer helpers: the chunks left are computed here.
  }
  work();
  // Frames a helper took but could not start (no memory for its buffers).
  Compute(samples, 0, frames);
  // Frames another thread is still on.
  for (int index = 0; index < frames; ++index) {
    while (!Ready(index)) {
      const int done = done_.load(std::memory_order_acquire);
      if (!Ready(index)) done_.wait(done, std::memory_order_acquire);
    }
  }
  // Helpers still inside a chunk (one the caller finished first) reach its end.
  for (int busy; (busy = chunks->busy.load(std::memory_order_acquire)) > 0;) {
    chunks->busy.wait(busy, std::memory_order_acquire);
  }
}

}  // namespace bb::analysis
