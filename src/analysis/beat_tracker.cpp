#include "analysis/beat_tracker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

namespace bb::analysis {
namespace {

// The most frequent length among beats [from, to), ties going to the one met first.
float MostFrequentLength(const std::vector<int>& frames, const SortedMap<int, Beat>& beats, int from, int to) {
  const auto length = [&](int i) {
    const Beat* beat = beats.Find(frames[i]);
    return beat ? beat->length : 0.0f;
  };
  float best = 0;
  int bestCount = 0;
  for (int i = from; i < to; ++i) {
    int count = 0;
    for (int j = from; j < to; ++j) count += length(j) == length(i) ? 1 : 0;
    if (count > bestCount) {
      best = length(i);
      bestCount = count;
    }
  }
  return best;
}

int RoundHalfEven(float value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

BeatTracker::BeatTracker(platform::WorkerPool& pool) : pool_(pool) { Init(0.0f); }

BeatTracker::~BeatTracker() {
  if (pending_) pendingJob_.Wait();
}

void BeatTracker::Init(float frameLength) {
  std::lock_guard lock(mutex_);
  frameLength_ = frameLength;
  signalBuffer_.assign(kSignalLength, 0.0f);
  // A job still running works on the old estimation's arrays; this song gets new ones.
  estimation_ = std::make_shared<TempoEstimation>();
  pendingJob_ = {};
  pending_ = false;
  known_.clear();
  ahead_.clear();
  aheadFirst_ = 0;
  tempo_ = TempoState{};
  sampleCount_ = 0;
  beatFrames_.clear();
  beatFrames_.reserve(kCapacity);
  beats_.Clear();
  beats_.Reserve(kCapacity);
}

void BeatTracker::Init(std::span<const int> beatFrames, std::span<const std::pair<int, Beat>> beats) {
  std::lock_guard lock(mutex_);
  estimation_ = std::make_shared<TempoEstimation>();
  pendingJob_ = {};
  pending_ = false;
  beatFrames_.assign(beatFrames.begin(), beatFrames.end());
  beats_.Clear();
  for (const auto& [frame, beat] : beats) beats_.Set(frame, beat);
}

void BeatTracker::ApplyPendingEstimation() {
  if (!pending_) return;
  pendingJob_.Wait();
  pending_ = false;
  std::lock_guard lock(mutex_);
  estimation_->Apply(tempo_);
}

void BeatTracker::KnowSignal(std::vector<float> signal) {
  known_ = std::move(signal);
  ahead_.clear();
  aheadFirst_ = 0;
}

std::shared_ptr<TempoEstimation> BeatTracker::TakeAhead(int s) {
  if (known_.empty()) return nullptr;
  const int index = (s - aheadFirst_) / kSnapshotInterval;
  if (s < aheadFirst_ || index >= static_cast<int>(ahead_.size())) {
    // The next batch: the snapshots from `s` on whose values are all known.
    constexpr int kBatch = 32;
    ahead_.clear();
    aheadFirst_ = s;
    for (int at = s; at < static_cast<int>(known_.size()) && ahead_.size() < kBatch; at += kSnapshotInterval) {
      auto estimation = std::make_shared<TempoEstimation>();
      std::copy_n(known_.begin() + (at - kSignalLength + 1), kSignalLength, estimation->snapshot.begin());
      ahead_.push_back(std::move(estimation));
    }
    if (ahead_.empty()) return nullptr;
    struct Batch {
      std::atomic<int> next{0};
      std::atomic<int> done{0};
    };
    auto batch = std::make_shared<Batch>();
    const int count = static_cast<int>(ahead_.size());
    const auto work = [batch, estimations = ahead_, count] {
      for (int i; (i = batch->next.fetch_add(1)) < count;) {
        estimations[static_cast<std::size_t>(i)]->Measure();
        batch->done.fetch_add(1, std::memory_order_acq_rel);
        batch->done.notify_all();
      }
    };
    try {
      for (int i = 0; i < std::min(pool_.ThreadCount(), count - 1); ++i) pool_.Submit(work);
    } catch (const std::exception&) {
      // Fewer helpers: the rest is measured here.
    }
    work();
    for (int done = batch->done.load(std::memory_order_acquire); done < count;
         done = batch->done.load(std::memory_order_acquire)) {
      batch->done.wait(done, std::memory_order_acquire);
    }
    return ahead_.front();
  }
  return ahead_[static_cast<std::size_t>(index)];
}

void BeatTracker::AddSample(float sample) {
  const int s = sampleCount_;
  signalBuffer_[s % kSignalLength] = sample;
  if (s > kSignalLength && s % kSnapshotInterval == 0) {
    ApplyPendingEstimation();
    auto ahead = TakeAhead(s);
    std::lock_guard lock(mutex_);
    auto& snapshot = estimation_->snapshot;
    for (int i = 0; i < kSignalLength; ++i) snapshot[i] = signalBuffer_[(s + i + 1) % kSignalLength];
    tempo_.phaseAtSnapshot = tempo_.beatCounter;
    if (ahead && ahead->snapshot == snapshot) {
      estimation_ = std::move(ahead);
      pendingJob_ = {};
    } else {
      if (ahead) KnowSignal({});
      pendingJob_ = pool_.Submit([estimation = estimation_] { estimation->Measure(); });
    }
    pending_ = true;
  }
  {
    std::lock_guard lock(mutex_);
    const int period = tempo_.beatPeriod;
    if (period > 5) {
      if (period > 20 && tempo_.beatCounter > static_cast<float>(period)) {
        tempo_.beatCounter -= static_cast<float>(period);
        AddBeat(s - kSignalLength, static_cast<float>(period) * 0.25f);
      }
      tempo_.beatCounter += 4.0f;
    }
  }
  sampleCount_ = s + 1;
}

void BeatTracker::AddBeat(int frame, float length) {
  beatFrames_.push_back(frame);
  const int n = static_cast<int>(beatFrames_.size());
  const int m = std::max(0, n - 20);
  float spacing = length;
  if (m < n - 1) {
    int sum = 0;
    for (int j = m; j <= n - 2; ++j) sum += beatFrames_[j + 1] - beatFrames_[j];
    spacing = static_cast<float>(sum) / static_cast<float>(n - 1 - m);
  }
  const float bpm = std::clamp(std::nearbyint(60.0f / (spacing * frameLength_)), 0.0f, 199.0f);
  beats_.Set(frame, Beat{length, bpm, frame});
}

void BeatTracker::FillStart() {
  std::lock_guard lock(mutex_);
  const int count = static_cast<int>(beatFrames_.size());
  if (count < 10) return;
  const int considered = std::min(count, 20);
  const float length = MostFrequentLength(beatFrames_, beats_, 0, considered);
  if (length < 1) return;
  int anchor = beatFrames_[0];
  for (int i = 0; i < considered; ++i) {
    const Beat* beat = beats_.Find(beatFrames_[i]);
    if (beat && beat->length == length) {
      anchor = beatFrames_[i];
      break;
    }
  }
  beatFrames_.erase(beatFrames_.begin(), std::lower_bound(beatFrames_.begin(), beatFrames_.end(), anchor));
  beats_.EraseBelow(anchor);
  const float bpm = BeatAtLocked(beatFrames_.back()).bpm;
  if (!(length < static_cast<float>(anchor))) return;
  std::vector<int> filled;  // descending
  float c = static_cast<float>(anchor);
  do {
    c -= length;
    const int frame = RoundHalfEven(c);
    filled.push_back(frame);
    beats_.Set(frame, Beat{length, bpm, frame});
  } while (c > length);
  beatFrames_.insert(beatFrames_.begin(), filled.rbegin(), filled.rend());
}

void BeatTracker::FillEnd() {
  std::lock_guard lock(mutex_);
  const int count = static_cast<int>(beatFrames_.size());
  if (count < 40) return;
  const float length = MostFrequentLength(beatFrames_, beats_, count - 30, count);
  // A stored grid of sub-frame beats could not be extended frame by frame.
  if (length < 1) return;
  const int last = beatFrames_.back();
  const int k = static_cast<int>(static_cast<float>(sampleCount_ - last) / length);
  for (int i = 1; i <= k - 1; ++i) AddBeat(last + RoundHalfEven(length * static_cast<float>(i)), length);
}

int BeatTracker::NextBeatIndexLocked(int index) const {
  if (beatFrames_.empty()) return 0;
  const auto it = std::lower_bound(beatFrames_.begin(), beatFrames_.end(), index);
  return it != beatFrames_.end() ? *it : beatFrames_.back();
}

int BeatTracker::PrevBeatIndexLocked(int index) const {
  if (beatFrames_.empty()) return 0;
  const auto it = std::lower_bound(beatFrames_.begin(), beatFrames_.end(), index);
  return it == beatFrames_.begin() ? beatFrames_.front() : *(it - 1);
}

Beat BeatTracker::BeatAtLocked(int frame) const {
  const Beat* beat = beats_.Find(frame);
  return beat ? *beat : Beat{};
}

int BeatTracker::NextBeatIndex(int index) const {
  std::lock_guard lock(mutex_);
  return NextBeatIndexLocked(index);
}

int BeatTracker::PrevBeatIndex(int index) const {
  std::lock_guard lock(mutex_);
  return PrevBeatIndexLocked(index);
}

Beat BeatTracker::GetBeat(int index) const {
  std::lock_guard lock(mutex_);
  return beatFrames_.empty() ? Beat{} : BeatAtLocked(NextBeatIndexLocked(index));
}

Beat BeatTracker::GetPreviousBeat(int index) const {
  std::lock_guard lock(mutex_);
  return beatFrames_.empty() ? Beat{} : BeatAtLocked(PrevBeatIndexLocked(index));
}

float BeatTracker::BeatTiming(float position) const {
  std::lock_guard lock(mutex_);
  const int frame = static_cast<int>(std::ceil(position));
  const int next = NextBeatIndexLocked(frame);
  const int prev = PrevBeatIndexLocked(frame);
  if (next == prev) return 0.0f;
  return 1.0f - (static_cast<float>(next) - position) / static_cast<float>(next - prev);
}

int BeatTracker::IsBeat(int index, int min) const {
  std::lock_guard lock(mutex_);
  if (beatFrames_.empty()) return 0;
  const int next = NextBeatIndexLocked(index);
  const int prev = PrevBeatIndexLocked(index);
  const float length = BeatAtLocked(prev).length;
  if (index == next) return 1;
  if (length * 0.5f < static_cast<float>(min)) return 0;
  const int d = next - prev;
  if (next - index == d / 2) return 2;
  if (length * 0.25f < static_cast<float>(min)) return 0;
  if (next - index == d / 4 || next - index == d / 2 + d / 4) return 4;
  return 0;
}

int BeatTracker::beatPeriod() const {
  std::lock_guard lock(mutex_);
  return tempo_.beatPeriod;
}

}  // namespace bb::analysis
