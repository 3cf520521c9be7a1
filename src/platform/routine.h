#pragma once
// Timed routines: C++20 coroutines owned by the script that starts them.
//
//   Routine Blink() {
//     co_await WaitSeconds(0.5f);
//     co_await NextFrame();
//     co_await WaitFor(Other());
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. Waits that end on a later frame
// (seconds, next frame, a condition) are resumed after every script's Update;
// EndOfFrame waits after that; NextPhysicsStep waits after the next physics
// step. A routine waiting for another resumes the moment that one finishes.
// Stopping a routine, stopping all of its owner's, or destroying or
// deactivating the owner ends it: its frame is destroyed with its locals.
// A routine that throws ends there; its handle then reports Failed() and the
// reason, and whoever waits for it goes on.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bb::platform {

class Behaviour;
class RoutineScheduler;

enum class WaitKind { None, Seconds, SecondsRealtime, NextFrame, EndOfFrame, PhysicsStep, Until, Routine };

// Shared between a running routine and the handles to it.
struct RoutineState {
  bool done = false;
  // Set when the routine ended by an exception: what went wrong, for whoever
  // holds a handle or waited for it.
  bool failed = false;
  std::string failure;
};

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;                  // Seconds / SecondsRealtime: time to reach
    std::int64_t since = 0;            // frame, physics step or end-of-frame pass of the wait
    std::function<bool()> predicate;   // Until
    std::shared_ptr<RoutineState> waitingOn;  // Routine
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();  // logs and records the failure in `state`
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  bool Valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// What StartRoutine returns: tells whether the routine still runs, and stops it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(std::uint64_t id, std::shared_ptr<RoutineState> state) : id_(id), state_(std::move(state)) {}
  bool IsRunning() const { return state_ && !state_->done; }
  // The routine ended by an exception (logged as "routine failed: ...").
  bool Failed() const { return state_ && state_->failed; }
  const std::string& Failure() const;
  std::uint64_t Id() const { return id_; }
  const std::shared_ptr<RoutineState>& State() const { return state_; }

 private:
  std::uint64_t id_ = 0;
  std::shared_ptr<RoutineState> state_;
};

// ---- waits -------------------------------------------------------------------

struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

struct WaitSeconds : WaitBase {
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_suspend(Routine::Handle h);
  float seconds;
};

struct WaitSecondsRealtime : WaitBase {
  explicit WaitSecondsRealtime(float s) : seconds(s) {}
  bool await_suspend(Routine::Handle h);
  float seconds;
};

struct NextFrame : WaitBase {
  bool await_suspend(Routine::Handle h);
};

struct EndOfFrame : WaitBase {
  bool await_suspend(Routine::Handle h);
};

struct NextPhysicsStep : WaitBase {
  bool await_suspend(Routine::Handle h);
};

struct WaitUntil : WaitBase {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return predicate(); }
  bool await_suspend(Routine::Handle h);
  std::function<bool()> predicate;
};

// Waits for another routine: a fresh one (started now, with the same owner) or
// one already running.
struct WaitFor : WaitBase {
  explicit WaitFor(Routine r) : routine(std::move(r)) {}
  explicit WaitFor(RoutineHandle h) : handle(std::move(h)) {}
  bool await_suspend(Routine::Handle h);
  Routine routine;
  RoutineHandle handle;
};

// ---- scheduler ---------------------------------------------------------------

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine to its first wait. `owner` may be null for engine-owned routines.
  RoutineHandle Start(Behaviour* owner, Routine routine);
  void Stop(const RoutineHandle& handle);
  void StopAll(const Behaviour* owner);
  void StopEverything();
  size_t RunningCount() const;

  // The engine's phases.
  void ResumeFrame(double time, double realtime, std::int64_t frame);
  void ResumeEndOfFrame();
  void ResumePhysicsStep();

  // Read by the waits when they suspend.
  double time = 0;
  double realtime = 0;
  std::int64_t frame = 0;
  std::int64_t physicsStep = 0;
  std::int64_t endOfFramePass = 0;
  Behaviour* starting = nullptr;  // owner of the routine being resumed

 private:
  struct Slot {
    std::uint64_t id;
    Behaviour* owner;
    Routine::Handle handle;
    bool running = false;   // currently executing (cannot be destroyed now)
    bool stopped = false;   // ended by Stop while running; destroyed afterwards
  };
  void Resume(size_t index);
  void FinishIfDone(size_t index);
  void Kill(size_t index);
  void Compact();
  bool Ready(const Routine::promise_type& p) const;

  std::vector<Slot> slots_;
  std::uint64_t nextId_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace bb::platform
