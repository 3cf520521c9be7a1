#pragma once
// A small pool of worker threads for background jobs (the beat tracker's
// tempo estimation, scene preloading). With inline mode on, Submit runs the
// job at once on the calling thread, so tests are deterministic.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bb::platform {

class JobHandle {
 public:
  JobHandle() = default;
  bool IsDone() const;
  void Wait() const;
  bool Valid() const { return state_ != nullptr; }

  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };

 private:
  friend class WorkerPool;
  std::shared_ptr<State> state_;
};

class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  JobHandle Submit(std::function<void()> job);
  // Blocks until every submitted job has finished.
  void WaitIdle();
  // Runs part(0) ... part(parts - 1) on the pool's threads and the calling one
  // and returns once every part has run: empty when each returned true, else
  // the first failure a part wrote (a thrown exception counts as one). Parts
  // are taken from a counter and the caller waits for parts, never for helpers,
  // so a busy pool (or a caller that is one of its threads) only means fewer
  // hands.
  std::string RunParts(int parts, const std::function<bool(int part, std::string* failure)>& part);
  void SetInline(bool runInline) { inline_ = runInline; }
  bool Inline() const { return inline_; }
  int ThreadCount() const { return static_cast<int>(threads_.size()); }

  // The pool the game shares: up to four threads, leaving one core to the game.
  // The cores counted are those the process may run on (a process pinned to two
  // of them gets one thread), not all the machine has.
  static WorkerPool& Shared();
  // Threads the shared pool takes for `processors` usable processors.
  static int SharedThreads(int processors);
  // The processors the calling thread may run on (the machine's count when that cannot be told).
  static int UsableProcessors();

 private:
  void Run();
  struct Item {
    std::function<void()> job;
    std::shared_ptr<JobHandle::State> state;
  };
  std::vector<std::thread> threads_;
  std::deque<Item> queue_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idleCv_;
  int busy_ = 0;
  bool stopping_ = false;
  bool inline_ = false;
};

}  // namespace bb::platform
