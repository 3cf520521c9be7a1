#include "platform/worker_pool.h"

#include <algorithm>
#include <exception>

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
      ++busy_;
    }
    RunGuarded(item.job);
    Finish(item.state);
    {
      std::lock_guard lock(mutex_);
      --busy_;
    }
    idleCv_.notify_all();
  }
}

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
