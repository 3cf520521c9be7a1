/*
 * Samples go into a ring buffer, and at regular intervals its contents become a snapshot from
 * which a tempo estimation is measured, either on the pool or beforehand from an announced signal.
 * The result adjusts a shared tempo state at the following snapshot, and a counter running against
 * that state's period emits beats into a sorted frame list and a map keyed by the same frames. One
 * mutex guards the tempo and beats; waits for measurements happen outside it, so queries are not
 * held up. Init comes first, then KnowSignal if used, then the samples, with the fill steps
 * extending the finished grid.
 */
#include "analysis/beat_tracker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

namespace bb::analysis {
namespace {

// The most frequent length among beats [from, to), ties going to the one met first.
float MostFrequentLength(const std::vector<int>& frames, const SortedMap<int, Beat>& beats, int from, int to) {
  // Lengths from AddSample are whole multiples of 0.25, which floats hold exactly, so comparing
  // with == is sound. A frame without a beat counts as length 0.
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

// In the default rounding mode 28.5 becomes 28 and 29.5 becomes 30.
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
  // A signal announced before Init is forgotten here, so KnowSignal has to follow it.
  known_.clear();
  batch_ = nullptr;
  nextBatch_ = nullptr;
  measuredAhead_ = 0;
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
  // Waiting before taking the lock lets queries go on while the measurement finishes.
  pendingJob_.Wait();
  pending_ = false;
  std::lock_guard lock(mutex_);
  estimation_->Apply(tempo_);
}

void BeatTracker::KnowSignal(std::vector<float> signal) {
  known_ = std::move(signal);
  batch_ = nullptr;
  nextBatch_ = nullptr;
}

struct BeatTracker::Batch {
  int first = 0;  // the sample of the first snapshot; the others follow every 20 samples
  std::vector<std::shared_ptr<TempoEstimation>> estimations;
  std::atomic<int> next{0};
  std::atomic<int> done{0};

  void Measure() {
    const int count = static_cast<int>(estimations.size());
    // Each thread draws the next index from a shared counter, so no estimation is measured twice.
    // The counter may run past count, which just ends the loop. The increment of done publishes
    // the result to the thread waiting in TakeAhead.
    for (int i; (i = next.fetch_add(1)) < count;) {
      estimations[static_cast<std::size_t>(i)]->Measure();
      done.fetch_add(1, std::memory_order_acq_rel);
      done.notify_all();
    }
  }
};

std::shared_ptr<BeatTracker::Batch> BeatTracker::StartBatch(int first) {
  constexpr int kBatch = 16;
  auto batch = std::make_shared<Batch>();
  batch->first = first;
  // Sixteen snapshots cover 320 samples: a batch from 320 holds 320, 340 ... 620 and the next
  // starts at 640. Each copies the 310 values ending at its own sample, so first must be at least
  // 309. The batch is shorter, or null, where the signal ends.
  for (int at = first; at < static_cast<int>(known_.size()) && batch->estimations.size() < kBatch;
       at += kSnapshotInterval) {
    auto estimation = std::make_shared<TempoEstimation>();
    std::copy_n(known_.begin() + (at - kSignalLength + 1), kSignalLength, estimation->snapshot.begin());
    batch->estimations.push_back(std::move(estimation));
  }
  if (batch->estimations.empty()) return nullptr;
  try {
    const int helpers = std::min(pool_.ThreadCount(), static_cast<int>(batch->estimations.size()));
    for (int i = 0; i < helpers; ++i) pool_.Submit([batch] { batch->Measure(); });
  } catch (const std::exception&) {
    // Fewer helpers: what is left is measured by the feeding thread when it gets there.
  }
  return batch;
}

std::shared_ptr<TempoEstimation> BeatTracker::TakeAhead(int s) {
  if (known_.empty()) return nullptr;
  // Waiting is needed only when a batch becomes current. All its estimations are finished by then,
  // so later calls within it just pick theirs.
  if (!batch_ || s >= batch_->first + kSnapshotInterval * static_cast<int>(batch_->estimations.size())) {
    // The batch measured meanwhile becomes the current one, and the one after it starts.
    batch_ = nextBatch_ && nextBatch_->first == s ? std::move(nextBatch_) : StartBatch(s);
    nextBatch_ = nullptr;
    if (!batch_) return nullptr;
    nextBatch_ = StartBatch(s + kSnapshotInterval * static_cast<int>(batch_->estimations.size()));
    // Lend a hand with the current batch, then wait for what the helpers are still on.
    batch_->Measure();
    const int count = static_cast<int>(batch_->estimations.size());
    for (int done = batch_->done.load(std::memory_order_acquire); done < count;
         done = batch_->done.load(std::memory_order_acquire)) {
      batch_->done.wait(done, std::memory_order_acquire);
    }
  }
  const int index = (s - batch_->first) / kSnapshotInterval;
  if (s < batch_->first || (s - batch_->first) % kSnapshotInterval != 0) return nullptr;
  return batch_->estimations[static_cast<std::size_t>(index)];
}

void BeatTracker::AddSample(float sample) {
  const int s = sampleCount_;
  signalBuffer_[s % kSignalLength] = sample;
  if (s > kSignalLength && s % kSnapshotInterval == 0) {
    // The previous result must be applied first, because its job works on the very snapshot that
    // is overwritten below.
    ApplyPendingEstimation();
    auto ahead = TakeAhead(s);
    std::lock_guard lock(mutex_);
    auto& snapshot = estimation_->snapshot;
    // Unrolls the ring from oldest to newest: at s = 320 it starts with slot 11, holding sample
    // 11, and ends with slot 10, holding sample 320.
    for (int i = 0; i < kSignalLength; ++i) snapshot[i] = signalBuffer_[(s + i + 1) % kSignalLength];
    tempo_.phaseAtSnapshot = tempo_.beatCounter;
    // Measure() smooths its snapshot in place: the values fed are checked against the signal announced.
    if (ahead && std::equal(snapshot.begin(), snapshot.end(), known_.begin() + (s - kSignalLength + 1))) {
      estimation_ = std::move(ahead);
      pendingJob_ = {};
      ++measuredAhead_;
    } else {
      if (ahead) KnowSignal({});
      pendingJob_ = pool_.Submit([estimation = estimation_] { estimation->Measure(); });
    }
    pending_ = true;
  }
  {
    std::lock_guard lock(mutex_);
    const int period = tempo_.beatPeriod;
    // The counter and period are in quarter frames, hence 4 per sample and a length of period *
    // 0.25. A period of 80 gives beats 20 samples apart; subtracting the period instead of
    // resetting to 0 carries the remainder into the next beat. Periods of 6 to 20 advance the
    // counter without emitting beats.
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

// The caller holds the lock. The tempo comes from the mean of up to 19 gaps between the latest 20
// beats, and from length alone for the first beat. A mean of 20 frames of 0.025 s gives 60 / 0.5 =
// 120.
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
  // The anchor itself stays, so back() below has a beat to return. Earlier beats are gone even if
  // there turns out to be no room to refill.
  beatFrames_.erase(beatFrames_.begin(), std::lower_bound(beatFrames_.begin(), beatFrames_.end(), anchor));
  beats_.EraseBelow(anchor);
  const float bpm = BeatAtLocked(beatFrames_.back()).bpm;
  if (!(length < static_cast<float>(anchor))) return;
  std::vector<int> filled;  // descending
  float c = static_cast<float>(anchor);
  do {
    // c stays unrounded so that rounding errors do not add up. From anchor 50 with length 21.5 it
    // takes 28.5 and 7, giving frames 28 and 7, and stops before going below 0.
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
  // With 1000 samples, the last beat at 690 and length 20, k is 15 and 14 beats follow, the last
  // at 970.
  const int k = static_cast<int>(static_cast<float>(sampleCount_ - last) / length);
  for (int i = 1; i <= k - 1; ++i) AddBeat(last + RoundHalfEven(length * static_cast<float>(i)), length);
}

// The Locked helpers expect the caller to hold mutex_, which is not recursive.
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
  // Rounding up keeps the result within 1: with beats at 100, 120 and 140, position 120.5 must
  // look between 120 and 140, whereas frame 120 would give 1.025. Before the first beat or after
  // the last, both neighbours coincide and the result is 0.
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
  // Integer division places the subdivisions, counted back from the next beat: between 100 and
  // 121, d is 21, so the half beat is frame 111 and the quarters are 116 and 106. Outside the grid
  // d is 0 and nothing matches.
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
