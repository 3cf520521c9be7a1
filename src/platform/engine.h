#pragma once
// The engine: owns the objects, runs the frame loop, the scenes and the
// routines. One engine is current at a time; scripts reach it through
// Engine::Current() or the free helpers below.
//
// Frame order: input -> Start of new scripts -> physics steps -> Update of every active script
// (creation order) -> routines resumed -> end-of-frame routines -> destroyed
// objects removed and a requested scene loaded -> render -> present.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/routine.h"
#include "platform/worker_pool.h"

namespace bb::platform {

class Engine;

// What draws frames and paces them. The headless backend uses a fixed frame
// time and draws nothing; the SDL backend measures time and draws.
class Backend {
 public:
  virtual ~Backend() = default;
  // Unscaled seconds the coming frame lasts (may sleep to keep the frame rate).
  virtual double BeginFrame(Engine& engine) = 0;
  virtual void PollInput(Engine& engine) { (void)engine; }
  virtual void Render(Engine& engine) { (void)engine; }
  virtual bool QuitRequested() const { return false; }
};

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static float time();              // scaled seconds since start
  static float unscaledTime();
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  static std::int64_t frameCount();
  static float fixedDeltaTime();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

// Progress of a background scene load.
struct AsyncOperation {
  float progress = 0;  // 0..1; 1 when the new scene is in place
  bool isDone = false;
};

struct SceneDefinition {
  // Creates the scene's objects (main thread).
  std::function<void(Engine&)> build;
  // Optional heavy preparation run on the worker pool before build during a
  // background load; reports progress 0..1.
  std::function<void(const std::function<void(float)>& progress)> preload;
};

class Engine {
 public:
  explicit Engine(std::unique_ptr<Backend> backend = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // ---- objects
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Removed at the end of the frame (children too); OnDisable and OnDestroy run
  // then. Outside a frame, at the end of the next one.
  void Destroy(GameObject* object);
  // Root objects only: kept when another scene is loaded.
  void DontDestroyOnLoad(GameObject* object);
  GameObject* Find(std::string_view name) const;
  // Objects without a parent (not yet destroyed), in creation order.
  std::vector<GameObject*> RootObjects() const;
  size_t ObjectCount() const;

  // Named object templates: a function that builds a fresh copy.
  using Template = std::function<GameObject*(Engine&, GameObject* parent)>;
  void RegisterTemplate(const std::string& name, Template make);
  GameObject* Instantiate(const std::string& templateName, GameObject* parent = nullptr);
  bool HasTemplate(const std::string& name) const;

  // ---- scenes
  void RegisterScene(const std::string& name, SceneDefinition definition);
  void RegisterScene(const std::string& name, std::function<void(Engine&)> build) {
    RegisterScene(name, SceneDefinition{std::move(build), nullptr});
  }
  bool HasScene(const std::string& name) const;
  // Replaces the scene at the end of this frame (immediately when called
  // outside a frame).
  void LoadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  const std::string& activeScene() const { return activeScene_; }

  // ---- loop
  void Step();                    // one frame with the backend's frame time
  void StepWithDelta(double dt);  // one frame of dt unscaled seconds
  void StepFrames(int frames);
  // Runs until Quit() or the backend asks to quit.
  void Run();
  void Quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // Engine-level systems (audio, presentation) hook into the frame here.
  Event<Engine&> afterInput;    // after input, before the physics steps
  Event<Engine&> beforeRender;  // after scripts, routines and scene changes
  Event<const std::string&> activeSceneChanged;  // a scene was built, with its name

  RoutineScheduler& routines() { return routines_; }
  Input& input() { return input_; }
  Backend* backend() const { return backend_.get(); }
  // Hands the backend (the window) on to the next engine; this one keeps a plain fixed-time one.
  std::unique_ptr<Backend> ReleaseBackend();
  WorkerPool& workers();

  // ---- time (see Time for the script-facing view)
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int targetFrameRate = 30;
  double time = 0, unscaledTime = 0;
  float deltaTime = 0, unscaledDeltaTime = 0;
  std::int64_t frameCount = 0;

 private:
  friend class GameObject;
  friend class Behaviour;

  void RegisterBehaviour(Behaviour* b);
  void ActivateBehaviour(Behaviour* b);    // Awake if needed, then OnEnable
  void DeactivateBehaviour(Behaviour* b);  // OnDisable, routines end
  void DestroyNow(GameObject* object);
  void ProcessDestroyed();
  void RunPendingStarts();
  void ProcessSceneLoad();
  void BuildScene(const std::string& name);
  void Detach(GameObject* object);

  std::unique_ptr<Backend> backend_;
  Input input_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<GameObject>> objects_;   // creation order
  std::vector<Behaviour*> behaviours_;                 // creation order
  std::vector<Behaviour*> toStart_;
  std::vector<GameObject*> toDestroy_;
  bool behavioursDirty_ = false;
  bool inFrame_ = false;
  bool quit_ = false;
  double fixedTime_ = 0;

  std::map<std::string, SceneDefinition, std::less<>> scenes_;
  std::map<std::string, Template, std::less<>> templates_;
  std::string activeScene_;
  std::string pendingScene_;
  struct AsyncLoad {
    std::string scene;
    std::shared_ptr<AsyncOperation> op;
    JobHandle job;
    std::shared_ptr<float> progress;
  };
  std::vector<AsyncLoad> asyncLoads_;
};

// Script-facing helpers for the current engine.
inline void Destroy(GameObject* object) { Engine::Current().Destroy(object); }
inline void DontDestroyOnLoad(GameObject* object) { Engine::Current().DontDestroyOnLoad(object); }

}  // namespace bb::platform
