#pragma once
// Turns the onset strength of a song, one value per frame, into beats. Every 20 values
// the last 310 are handed to a tempo estimation on the worker pool; a beat counter,
// advanced with every value and nudged by the estimations, emits the beats 310 frames
// behind the values fed. When the song is through, the beats are extrapolated back to
// its start (FillStart) and on to its end (FillEnd).
//
// Job order: the result of the estimation queued at one snapshot is applied, under the
// tracker's lock, when the next snapshot is taken (20 values later), waiting for it if
// it has not finished. The estimations therefore apply one after another at fixed
// values, and a song gives the same beats on every run, on the pool or inline. An
// estimation still running when the song ends is not applied.
//
// Queries and AddSample may come from different threads; they share one lock.

#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "analysis/beat.h"
#include "analysis/read_only_map.h"
#include "analysis/sorted_map.h"
#include "analysis/tempo_estimation.h"
#include "platform/worker_pool.h"

namespace bb::analysis {

class BeatTracker {
 public:
  static constexpr int kSignalLength = TempoEstimation::kSignalLength;
  static constexpr int kSnapshotInterval = 20;
  static constexpr int kCapacity = 3000;

  explicit BeatTracker(platform::WorkerPool& pool = platform::WorkerPool::Shared());
  ~BeatTracker();
  BeatTracker(const BeatTracker&) = delete;
  BeatTracker& operator=(const BeatTracker&) = delete;

  // A new song: fresh arrays, counters 0, no beats.
  void Init(float frameLength);
  // A cached song: the stored beat frames and beats replace the current ones.
  void Init(std::span<const int> beatFrames, std::span<const std::pair<int, Beat>> beats);
  // One onset value per analysed frame, in frame order.
  void AddSample(float sample);
  // The values AddSample will be fed after Init, known beforehand (a whole song's
  // onsets): the estimations are then measured ahead, a batch of snapshots at a
  // time on the pool and the feeding thread together, instead of one after the
  // other. Each is applied where it would have been; a snapshot that differs from
  // the values really fed is measured then, and the rest no longer ahead.
  void KnowSignal(std::vector<float> signal);
  // Snapshots since Init whose estimation was measured ahead.
  int measuredAhead() const { return measuredAhead_; }
  // Once after the first analysis pass: a regular grid of the dominant beat length
  // back to the start of the song. Needs 10 beats.
  void FillStart();
  // Once when the whole song is analysed: beats on to its end. Needs 40 beats.
  void FillEnd();

  // The beat at `index` or the next after it (the last one past the end); a default
  // Beat when there are none.
  Beat GetBeat(int index) const;
  // The last beat strictly before `index` (the first one when there is none before).
  Beat GetPreviousBeat(int index) const;
  int NextBeatIndex(int index) const;
  int PrevBeatIndex(int index) const;
  // 0 ... 1 from the previous to the next beat; 1 exactly on a beat.
  float BeatTiming(float position) const;
  // 1 on a beat, 2 on a half beat, 4 on a quarter beat, else 0; halves and quarters only
  // while the beat length's half or quarter is at least `min`.
  int IsBeat(int index, int min = 0) const;

  // Read-only views; read them on the feeding thread or once the analysis is done.
  std::span<const int> beatFrames() const { return beatFrames_; }
  const ReadOnlyMap<int, Beat>& beats() const { return beatsView_; }

  int beatPeriod() const;
  int sampleCount() const { return sampleCount_; }
  float frameLength() const { return frameLength_; }

 private:
  void ApplyPendingEstimation();
  // The estimation measured ahead for the snapshot at sample `s`; null when there is none.
  std::shared_ptr<TempoEstimation> TakeAhead(int s);
  struct Batch;
  // The estimations of the snapshots from sample `first` on, handed to the pool.
  std::shared_ptr<Batch> StartBatch(int first);
  void AddBeat(int frame, float length);
  int NextBeatIndexLocked(int index) const;
  int PrevBeatIndexLocked(int index) const;
  Beat BeatAtLocked(int frame) const;

  platform::WorkerPool& pool_;
  mutable std::mutex mutex_;
  std::vector<float> signalBuffer_;
  std::shared_ptr<TempoEstimation> estimation_;
  platform::JobHandle pendingJob_;
  bool pending_ = false;
  std::vector<float> known_;
  // Measured ahead: the batch the snapshots are taken from now, and the next one.
  std::shared_ptr<Batch> batch_;
  std::shared_ptr<Batch> nextBatch_;
  int measuredAhead_ = 0;
  TempoState tempo_;
  float frameLength_ = 0;
  int sampleCount_ = 0;
  std::vector<int> beatFrames_;
  SortedMap<int, Beat> beats_;
  ReadOnlyMap<int, Beat> beatsView_{beats_};
};

}  // namespace bb::analysis
