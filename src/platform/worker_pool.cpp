/*
 * Runs queued jobs on a fixed set of threads and lets callers wait for one job, for the whole
 * queue or for work split into parts. Submit queues a job with a shared state; a thread in Run
 * takes it, runs it and marks the state done, which wakes JobHandle::Wait. One mutex guards
 * queue_, busy_ and stopping_, while the done flag of each job has a mutex of its own.
 */
#include "platform/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>

#if defined(__linux__)
#include <sched.h>
#endif

#include "platform/log.h"

namespace bb::platform {
namespace {

void Finish(const std::shared_ptr<JobHandle::State>& state) {
  {
    std::lock_guard lock(state->mutex);
    state->done = true;
  }
  state->cv.notify_all();
}

void RunGuarded(const std::function<void()>& job) {
  try {
    // An exception that left a pool thread would end the process, so it is logged here and Finish
    // still runs for those who wait.
    job();
  } catch (const std::exception& e) {
    Log::Error(std::string("worker job failed: ") + e.what());
  } catch (...) {
    Log::Error("worker job failed");
  }
}

}  // namespace

bool JobHandle::IsDone() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

void JobHandle::Wait() const {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  state_->cv.wait(lock, [&] { return state_->done; });
}

WorkerPool::WorkerPool(int threads) {
  threads = std::max(1, threads);
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
  {
    // Set under the mutex so that a worker between testing the condition and going to sleep cannot
    // miss it. Run returns only on an empty queue, so jobs already queued still run before the
    // joins end.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

JobHandle WorkerPool::Submit(std::function<void()> job) {
  JobHandle handle;
  handle.state_ = std::make_shared<JobHandle::State>();
  if (inline_) {
    RunGuarded(job);
    Finish(handle.state_);
    return handle;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(job), handle.state_});
  }
  cv_.notify_one();
  return handle;
}

std::string WorkerPool::RunParts(int parts, const std::function<bool(int part, std::string* failure)>& part) {
  if (parts <= 0) return {};
  struct Shared {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable cv;
    int done = 0;
    std::string failure;
  };
  // A helper that starts after every part is taken touches only `shared`;
  // `part` is called for parts the caller still waits on.
  auto shared = std::make_shared<Shared>();
  const auto work = [shared, parts, &part] {
    for (int index; (index = shared->next.fetch_add(1)) < parts;) {
      std::string failure;
      bool ok = false;
      try {
        ok = part(index, &failure);
      } catch (const std::bad_alloc&) {
        failure = "not enough memory";
      } catch (const std::exception& e) {  // every part must be counted, or the caller waits for ever
        failure = e.what();
      }
      std::lock_guard lock(shared->mutex);
      if (!ok && shared->failure.empty()) shared->failure = failure.empty() ? "a part failed" : failure;
      if (++shared->done == parts) shared->cv.notify_all();
    }
  };
  try {
    // The caller works too, so parts - 1 helpers are enough: on 4 threads, 3 parts submit 2
    // helpers and 10 parts submit 4.
    for (int i = 1; i < std::min(parts, ThreadCount() + 1); ++i) Submit(work);
  } catch (const std::exception&) {
    // Fewer helpers: the parts left are run here.
  }
  work();
  std::unique_lock lock(shared->mutex);
  shared->cv.wait(lock, [&] { return shared->done == parts; });
  return shared->failure;
}

void WorkerPool::WaitIdle() {
  std::unique_lock lock(mutex_);
  idleCv_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
}

void WorkerPool::Run() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping
      item = std::move(queue_.front());
      queue_.pop_front();
      // Counted under the same lock that takes the job off the queue, so WaitIdle cannot see an
      // empty queue and busy_ at 0 while a job is in flight.
      ++busy_;
    }
    RunGuarded(item.job);
    // Comes before busy_ drops, so the handles are done once WaitIdle returns.
    Finish(item.state);
    {
      std::lock_guard lock(mutex_);
      --busy_;
    }
    idleCv_.notify_all();
  }
}

// 1 processor gives 1 thread, 4 give 3 and 16 give 4; a count of 0, which hardware_concurrency may
// return, also gives 1.
int WorkerPool::SharedThreads(int processors) { return std::clamp(processors, 2, 5) - 1; }

int WorkerPool::UsableProcessors() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(SharedThreads(UsableProcessors()));
  return pool;
}

}  // namespace bb::platform
