/*
 * Runs coroutines cooperatively: Start takes over a coroutine's frame, gives it a slot and resumes
 * it until a wait suspends it. Each await_suspend writes into the promise what it waits for, and
 * the Resume phases compare that with the scheduler's clocks and counters to choose the slots that
 * go on. Killing a slot empties it but leaves it in place. Compact erases empty slots only while
 * depth_ is zero, because loops and resumes further out still hold indices into slots_.
 */
#include "platform/routine.h"

#include <exception>
#include <new>

#include "platform/engine.h"
#include "platform/log.h"

namespace bb::platform {
namespace {

// Float time sums drift: 15 frames of 1/30 s may add up to a hair under 0.5.
constexpr double kTimeSlack = 1e-6;

RoutineScheduler& Scheduler() { return Engine::Current().routines(); }

}  // namespace

// Returning normally lets the coroutine go on to its final suspend, so FinishIfDone sees a failed
// routine as done like any other. The bare throw raises the current exception again only to sort
// it by type.
void Routine::promise_type::unhandled_exception() {
  state->failed = true;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    state->failure = "not enough memory";
  } catch (const std::exception& e) {
    state->failure = e.what();
  } catch (...) {
    state->failure = "unknown error";
  }
  Log::Error("routine failed: " + state->failure);
}

// Returns a reference, so an empty handle needs a string that outlives the call.
const std::string& RoutineHandle::Failure() const {
  static const std::string none;
  return state_ ? state_->failure : none;
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    // Emptied so that only one Routine destroys the frame.
    o.handle_ = {};
  }
  return *this;
}

// Destroys only a frame nobody released; after Release it belongs to a scheduler slot.
Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool WaitSeconds::await_suspend(Routine::Handle h) {
  auto& s = Scheduler();
  auto& p = h.promise();
  p.wait = WaitKind::Seconds;
  p.until = s.time + static_cast<double>(seconds);
  // Ready asks for a later frame as well as the time, so a wait of 0 seconds still lasts until the
  // next frame.
  p.since = s.frame;
  return true;
}

bool WaitSecondsRealtime::await_suspend(Routine::Handle h) {
  auto& s = Scheduler();
  auto& p = h.promise();
  p.wait = WaitKind::SecondsRealtime;
  p.until = s.realtime + static_cast<double>(seconds);
  p.since = s.frame;
  return true;
}

bool NextFrame::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = WaitKind::NextFrame;
  p.since = Scheduler().frame;
  return true;
}

bool EndOfFrame::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = WaitKind::EndOfFrame;
  // A running pass has already raised the counter: a routine that waits again during pass 7
  // records 8, and 8 <= 7 keeps it for the next pass.
  p.since = Scheduler().endOfFramePass;
  return true;
}

bool NextPhysicsStep::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = WaitKind::PhysicsStep;
  // Works like the end-of-frame counter: waiting again inside a step means the following step.
  p.since = Scheduler().physicsStep;
  return true;
}

bool WaitUntil::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = WaitKind::Until;
  p.predicate = std::move(predicate);
  p.since = Scheduler().frame;
  return true;
}

bool WaitFor::await_suspend(Routine::Handle h) {
  auto& s = Scheduler();
  // The fresh routine runs here, nested inside the waiting one, up to its own first wait.
  if (routine.Valid()) handle = s.Start(s.starting, std::move(routine));
  // If it has already ended, returning false lets the caller go on without suspending.
  if (!handle.IsRunning()) return false;
  auto& p = h.promise();
  p.wait = WaitKind::Routine;
  p.waitingOn = handle.State();
  return true;
}

// ---- scheduler ---------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
  if (!routine.Valid()) return {};
  Routine::Handle h = routine.Release();
  // Copied now, because Resume may finish the routine and destroy its promise.
  auto state = h.promise().state;
  const std::uint64_t id = ++nextId_;
  slots_.push_back({id, owner, h});
  ++depth_;
  Resume(slots_.size() - 1);
  --depth_;
  if (depth_ == 0) Compact();
  return RoutineHandle(id, std::move(state));
}

void RoutineScheduler::Resume(size_t index) {
  Routine::Handle h = slots_[index].handle;
  slots_[index].running = true;
  // A routine that ends leaves None here, which Ready answers with false.
  h.promise().wait = WaitKind::None;
  // Resumes nest, so the outer routine's owner is put back afterwards.
  Behaviour* previous = starting;
  starting = slots_[index].owner;
  h.resume();
  starting = previous;
  slots_[index].running = false;  // re-indexed: the vector may have grown
  FinishIfDone(index);
}

void RoutineScheduler::FinishIfDone(size_t index) {
  Slot& slot = slots_[index];
  if (!slot.handle) return;
  // A stopped routine skips the loop below; its waiters go on in the next ResumeFrame, when Ready
  // sees done set.
  if (slot.stopped) {
    Kill(index);
    return;
  }
  if (!slot.handle.done()) return;
  auto state = slot.handle.promise().state;
  Kill(index);
  // Whoever waits for this routine goes on at once.
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& w = slots_[i];
    if (!w.handle || w.running || w.stopped) continue;
    auto& p = w.handle.promise();
    if (p.wait == WaitKind::Routine && p.waitingOn == state) {
      p.waitingOn.reset();
      ++depth_;
      Resume(i);
      --depth_;
    }
  }
}

void RoutineScheduler::Kill(size_t index) {
  Slot& slot = slots_[index];
  if (!slot.handle) return;
  // A frame cannot be destroyed while it executes; FinishIfDone comes back here once it has
  // suspended.
  if (slot.running) {
    slot.stopped = true;
    return;
  }
  Routine::Handle h = slot.handle;
  // Emptied before destroy, so that locals whose destructors call the scheduler find the slot
  // already gone.
  slot.handle = {};
  h.promise().state->done = true;
  dirty_ = true;
  h.destroy();
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].id == handle.Id()) {
      Kill(i);
      break;
    }
  }
  if (depth_ == 0) Compact();
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].owner == owner) Kill(i);
  if (depth_ == 0) Compact();
}

void RoutineScheduler::StopEverything() {
  for (size_t i = 0; i < slots_.size(); ++i) Kill(i);
  if (depth_ == 0) Compact();
}

size_t RoutineScheduler::RunningCount() const {
  size_t n = 0;
  for (const auto& s : slots_) n += (s.handle && !s.stopped) ? 1 : 0;
  return n;
}

bool RoutineScheduler::Ready(const Routine::promise_type& p) const {
  switch (p.wait) {
    // With until at 2.5, a time of 2.4999995 is enough, as the slack is 0.000001.
    case WaitKind::Seconds: return frame > p.since && time + kTimeSlack >= p.until;
    case WaitKind::SecondsRealtime: return frame > p.since && realtime + kTimeSlack >= p.until;
    case WaitKind::NextFrame: return frame > p.since;
    case WaitKind::Until: return frame > p.since && p.predicate && p.predicate();
    case WaitKind::Routine: return !p.waitingOn || p.waitingOn->done;
    // End-of-frame and physics waits land here, since their own phases resume them.
    default: return false;
  }
}

void RoutineScheduler::ResumeFrame(double nowTime, double nowRealtime, std::int64_t nowFrame) {
  time = nowTime;
  realtime = nowRealtime;
  frame = nowFrame;
  ++depth_;
  // The count is fixed first, so routines started during the pass are not visited in it.
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    const Slot& s = slots_[i];
    if (!s.handle || s.running || s.stopped) continue;
    if (Ready(s.handle.promise())) Resume(i);
  }
  --depth_;
  if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
  const std::int64_t pass = endOfFramePass++;
  ++depth_;
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    const Slot& s = slots_[i];
    if (!s.handle || s.running || s.stopped) continue;
    const auto& p = s.handle.promise();
    if (p.wait == WaitKind::EndOfFrame && p.since <= pass) Resume(i);
  }
  --depth_;
  if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumePhysicsStep() {
  const std::int64_t step = physicsStep++;
  ++depth_;
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    const Slot& s = slots_[i];
    if (!s.handle || s.running || s.stopped) continue;
    const auto& p = s.handle.promise();
    if (p.wait == WaitKind::PhysicsStep && p.since <= step) Resume(i);
  }
  --depth_;
  if (depth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
  if (!dirty_) return;
  std::erase_if(slots_, [](const Slot& s) { return !s.handle; });
  dirty_ = false;
}

}  // namespace bb::platform
