/*
 * Owns the objects, templates and scenes and runs the frame loop. StepWithDelta advances time,
 * polls input, starts new behaviours, runs the fixed steps, Update and the routines, then destroys
 * objects, loads scenes and renders. Destroy and LoadScene only queue their work during a frame,
 * because the loops still use the objects. For the same reason DestroyNow empties slots in the
 * lists, and ProcessDestroyed closes the gaps later. Time's static functions read the current
 * engine, so one must exist.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/debug_expand.h"
#include "platform/log.h"

namespace bb::platform {
namespace {

// The engine created last. Not owned: the constructor sets it, and the destructor clears it only
// if it still points to that engine.
Engine* gCurrent = nullptr;

// Fixed frame time of a backend-less engine (tests): 1/30 s.
class FixedBackend final : public Backend {
 public:
  double BeginFrame(Engine& engine) override {
    // A target of 60 gives 1/60 s; 0 or a negative target gives 1/30 s.
    return 1.0 / (engine.targetFrameRate > 0 ? engine.targetFrameRate : 30);
  }
};

// Components that are not behaviours are skipped. The loop walks the live component list, so fn
// must not add or remove components.
template <class Fn>
void VisitBehaviours(GameObject& o, const Fn& fn) {
  for (const auto& c : o.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) fn(b);
}

}  // namespace

// ---- Time ----------------------------------------------------------------------

float Time::deltaTime() { return Engine::Current().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime; }
float Time::timeScale() { return Engine::Current().timeScale; }
// A negative scale becomes 0: scaled time can stop but not run backwards.
void Time::SetTimeScale(float scale) { Engine::Current().timeScale = std::max(0.0f, scale); }
float Time::time() { return static_cast<float>(Engine::Current().time); }
float Time::unscaledTime() { return static_cast<float>(Engine::Current().unscaledTime); }
double Time::timeAsDouble() { return Engine::Current().time; }
double Time::unscaledTimeAsDouble() { return Engine::Current().unscaledTime; }
std::int64_t Time::frameCount() { return Engine::Current().frameCount; }
float Time::fixedDeltaTime() { return Engine::Current().fixedDeltaTime; }
int Time::targetFrameRate() { return Engine::Current().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Engine::Current().targetFrameRate = fps; }

// ---- Engine --------------------------------------------------------------------

Engine::Engine(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<FixedBackend>();
  if (gCurrent) Log::Warning("A second engine was created; it is now the current one");
  gCurrent = this;
  DebugExpand::Reset();
}

Engine::~Engine() {
  // Everything goes, persistent objects included.
  toDestroy_.clear();
  for (auto& o : objects_) {
    if (o && !o->parent_) o->pendingDestroy_ = false;
  }
  // Searches again from the newest object after each root, because OnDestroy may create or remove
  // objects and would invalidate an iterator kept across the call.
  while (!objects_.empty()) {
    GameObject* root = nullptr;
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
      if (*it && !(*it)->parent_) {
        root = it->get();
        break;
      }
    }
    if (!root) break;
    DestroyNow(root);
    std::erase_if(objects_, [](const auto& p) { return !p; });
  }
  routines_.StopEverything();
  // Cleared last, so scripts can still use Time in their OnDestroy.
  if (gCurrent == this) gCurrent = nullptr;
}

Engine& Engine::Current() {
  assert(gCurrent && "no engine");
  return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

WorkerPool& Engine::workers() { return WorkerPool::Shared(); }

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  // Each object has its own allocation, so pointers to it stay valid when the list grows.
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* o = objects_.back().get();
  if (parent) o->SetParent(parent);
  return o;
}

void Engine::RegisterBehaviour(Behaviour* b) {
  behaviours_.push_back(b);
  // On an inactive object even Awake waits until the object is activated.
  if (b->gameObject().activeInHierarchy() && !b->gameObject().pendingDestroy_) ActivateBehaviour(b);
}

// Awake runs once, OnEnable each time the behaviour goes live, and Start is left to
// RunPendingStarts. The flags are set before the callbacks, so a callback that leads back here
// does not run them twice.
void Engine::ActivateBehaviour(Behaviour* b) {
  if (b->destroyed_) return;
  if (!b->awoken_) {
    b->awoken_ = true;
    b->Awake();
    // Awake may have disabled it, deactivated or destroyed its object.
    if (b->destroyed_ || !b->gameObject().activeInHierarchy() || b->gameObject().pendingDestroy_) return;
  }
  if (b->enabled_ && !b->live_) {
    b->live_ = true;
    b->OnEnable();
    if (!b->started_) toStart_.push_back(b);
  }
}

void Engine::DeactivateBehaviour(Behaviour* b) {
  // Routines stop even if the behaviour was not live; OnDisable runs only to match an earlier
  // OnEnable.
  routines_.StopAll(b);
  if (b->live_) {
    b->live_ = false;
    b->OnDisable();
  }
}

void Engine::Destroy(GameObject* object) {
  if (!object || object->pendingDestroy_) return;
  // From here on Find and the update loops skip the object, but its memory stays until
  // ProcessDestroyed. The mark also makes a second call harmless.
  object->pendingDestroy_ = true;
  toDestroy_.push_back(object);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // BuildScene checks the persistent mark on roots only, so a marked child would still go with its
  // parent.
  if (object->parent_) {
    Log::Warning("DontDestroyOnLoad only works for root objects: " + object->name());
    return;
  }
  object->persistent_ = true;
}

// With duplicate names the object created first wins. Inactive objects are not found.
GameObject* Engine::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && !o->pendingDestroy_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

std::unique_ptr<Backend> Engine::ReleaseBackend() {
  std::unique_ptr<Backend> released = std::move(backend_);
  // Step uses the backend without a null check, so a replacement is put in at once.
  backend_ = std::make_unique<FixedBackend>();
  return released;
}

std::vector<GameObject*> Engine::RootObjects() const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_)
    if (o && !o->pendingDestroy_ && !o->parent_) roots.push_back(o.get());
  return roots;
}

size_t Engine::ObjectCount() const {
  // Destroyed objects leave empty slots until the next clean-up, so the list's size would count
  // too many.
  return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o != nullptr; }));
}

void Engine::Detach(GameObject* object) {
  if (object->parent_) {
    std::erase(object->parent_->children_, object);
    object->parent_ = nullptr;
  }
}

void Engine::DestroyNow(GameObject* object) {
  // Children first, so each script sees its parent still there.
  while (!object->children_.empty()) DestroyNow(object->children_.back());
  VisitBehaviours(*object, [&](Behaviour* b) {
    if (b->destroyed_) return;
    DeactivateBehaviour(b);
    // Set before OnDestroy, so the behaviour cannot be activated or destroyed again from inside
    // it.
    b->destroyed_ = true;
    if (b->awoken_) b->OnDestroy();
    // Stops routines that OnDisable or OnDestroy may have started after the first stop.
    routines_.StopAll(b);
  });
  for (auto& slot : behaviours_) {
    if (slot && &slot->gameObject() == object) {
      // Emptied, not erased: erasing would shift the entries under a loop that walks the list by
      // index.
      slot = nullptr;
      behavioursDirty_ = true;
    }
  }
  std::erase(toStart_, nullptr);
  std::erase_if(toStart_, [&](Behaviour* b) { return &b->gameObject() == object; });
  Detach(object);
  for (auto& o : objects_) {
    if (o.get() == object) {
      o.reset();
      break;
    }
  }
}

void Engine::ProcessDestroyed() {
  // OnDestroy may queue further objects, so batches are taken until none is left. Stale pointers
  // in a batch are only compared, not followed.
  while (!toDestroy_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(toDestroy_);
    for (GameObject* o : batch) {
      // A child of an object destroyed earlier in the batch is already gone.
      const bool alive = std::any_of(objects_.begin(), objects_.end(), [&](const auto& p) { return p.get() == o; });
      if (alive) DestroyNow(o);
    }
  }
  std::erase_if(objects_, [](const auto& p) { return !p; });
  if (behavioursDirty_) {
    std::erase(behaviours_, nullptr);
    behavioursDirty_ = false;
  }
}

void Engine::RegisterTemplate(const std::string& name, Template make) { templates_[name] = std::move(make); }

bool Engine::HasTemplate(const std::string& name) const { return templates_.count(name) > 0; }

GameObject* Engine::Instantiate(const std::string& templateName, GameObject* parent) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    Log::Error("No template named " + templateName);
    return nullptr;
  }
  return it->second(*this, parent);
}

void Engine::RegisterScene(const std::string& name, SceneDefinition definition) {
  scenes_[name] = std::move(definition);
}

bool Engine::HasScene(const std::string& name) const { return scenes_.count(name) > 0; }

void Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
    return;
  }
  // Within a frame the last request wins: asking for A and then B builds only B, at the frame's
  // end.
  pendingScene_ = name;
  if (!inFrame_) ProcessSceneLoad();
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
    // Reported as done, so code waiting for the operation does not wait forever.
    op->isDone = true;
    return op;
  }
  AsyncLoad load{name, op, {}, std::make_shared<float>(0.0f)};
  if (it->second.preload) {
    auto progress = load.progress;
    auto preload = it->second.preload;
    load.job = workers().Submit([preload, progress] {
      // Preparation fills the first 0.9 of the progress and building the rest: a report of 0.5
      // becomes 0.45. The value is shared with the job, so it stays alive while either side needs
      // it.
      preload([progress](float p) { *progress = std::clamp(p, 0.0f, 1.0f) * 0.9f; });
      *progress = 0.9f;
    });
  } else {
    *load.progress = 0.9f;
  }
  asyncLoads_.push_back(std::move(load));
  return op;
}

void Engine::BuildScene(const std::string& name) {
  // Unload: every root that is not kept, and its children.
  std::vector<GameObject*> roots;
  // The roots are collected first because DestroyNow changes the object list.
  for (auto& o : objects_)
    if (o && !o->parent_ && !o->persistent_) roots.push_back(o.get());
  for (GameObject* r : roots) {
    r->pendingDestroy_ = true;
    DestroyNow(r);
  }
  ProcessDestroyed();
  activeScene_ = name;
  auto it = scenes_.find(name);
  if (it != scenes_.end() && it->second.build) it->second.build(*this);
  Log::Info("Scene " + activeScene_ + " loaded");
  // Sent after the build, so listeners find the new scene's objects.
  activeSceneChanged.Invoke(activeScene_);
}

void Engine::ProcessSceneLoad() {
  for (size_t i = 0; i < asyncLoads_.size();) {
    AsyncLoad& load = asyncLoads_[i];
    if (!load.job.IsDone()) {
      load.op->progress = *load.progress;
      ++i;
      continue;
    }
    // Ready: the scene replaces the current one at this frame's end.
    AsyncLoad done = std::move(load);
    asyncLoads_.erase(asyncLoads_.begin() + static_cast<std::ptrdiff_t>(i));
    if (done.op->progress < 0.9f) {
      done.op->progress = 0.9f;  // report the finished preparation for one frame
      asyncLoads_.insert(asyncLoads_.begin() + static_cast<std::ptrdiff_t>(i), std::move(done));
      ++i;
      continue;
    }
    BuildScene(done.scene);
    done.op->progress = 1.0f;
    done.op->isDone = true;
  }
  // Comes after the asynchronous loads, so a scene requested by LoadScene in the same frame ends
  // up as the active one.
  if (!pendingScene_.empty()) {
    const std::string name = std::move(pendingScene_);
    // Emptied before the build, so a request made by the new scene itself is not lost.
    pendingScene_.clear();
    BuildScene(name);
  }
}

void Engine::RunPendingStarts() {
  while (!toStart_.empty()) {
    std::vector<Behaviour*> batch;
    // Start may enable more behaviours, which go into the emptied queue and get their turn in the
    // next round.
    batch.swap(toStart_);
    for (Behaviour* b : batch) {
      // One that was disabled in the meantime is dropped here; ActivateBehaviour queues it again
      // when it is next enabled. The started_ check covers one that was queued twice.
      if (b && b->live_ && !b->started_) {
        b->started_ = true;
        b->Start();
      }
    }
  }
}

void Engine::Step() { StepWithDelta(backend_->BeginFrame(*this)); }

void Engine::StepWithDelta(double dt) {
  inFrame_ = true;
  ++frameCount;
  unscaledDeltaTime = static_cast<float>(dt);
  unscaledTime += dt;
  // The cap applies before the scale and limits how many physics steps a long frame can cause.
  // Unscaled time above still advances by the full dt.
  const double scaled = std::min<double>(dt, maximumDeltaTime) * timeScale;
  deltaTime = static_cast<float>(scaled);
  time += scaled;
  DebugExpand::Tick(unscaledTime);

  // Input: what the backend polls now is applied now, so a press is seen in
  // the frame that reads it, not one frame later.
  backend_->PollInput(*this);
  input_.BeginFrame();
  afterInput.Invoke(*this);

  // Scripts enabled since the last frame start before their first step or Update.
  RunPendingStarts();

  // Physics steps.
  routines_.time = time;
  routines_.realtime = unscaledTime;
  routines_.frame = frameCount;
  if (fixedDeltaTime > 0) {
    // Time left over is kept for later frames: with a step of 0.02 and the time at 0.05, two steps
    // run and 0.01 remains. The small tolerance keeps rounding from delaying a step by a frame.
    while (fixedTime_ + fixedDeltaTime <= time + 1e-9) {
      fixedTime_ += fixedDeltaTime;
      // The count is fixed first and the list is read by index, because a script may add
      // behaviours and make the list reallocate. New ones wait for a later pass.
      const size_t n = behaviours_.size();
      for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->live_ && b->started_ && !b->gameObject_->pendingDestroy_) b->FixedUpdate();
      }
      routines_.ResumePhysicsStep();
    }
  }

  // Update in creation order; scripts created during the physics steps start first.
  RunPendingStarts();
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->live_ && b->started_ && !b->gameObject_->pendingDestroy_) b->Update();
  }

  routines_.ResumeFrame(time, unscaledTime, frameCount);
  routines_.ResumeEndOfFrame();

  // Runs after the loops and before rendering, so destroyed objects are not drawn in this frame.
  ProcessDestroyed();
  ProcessSceneLoad();
  // From here a LoadScene call, for example from a beforeRender handler, builds the scene
  // immediately.
  inFrame_ = false;

  beforeRender.Invoke(*this);
  backend_->Render(*this);
  // Checked last, so the frame in which quitting is requested is still completed.
  if (backend_->QuitRequested()) quit_ = true;
}

void Engine::StepFrames(int frames) {
  for (int i = 0; i < frames && !quit_; ++i) Step();
}

void Engine::Run() {
  while (!quit_) Step();
}

}  // namespace bb::platform
