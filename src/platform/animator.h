#pragma once
// The animation player of an object: runs an AnimationGraph over the object's
// parts. Named states, triggers, int / float / bool parameters, a speed,
// playing a state from its start, the length of the current state, and events:
// a clip's named events and the end of a state's clip.

#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation_clip.h"
#include "platform/animation_graph.h"
#include "platform/event.h"
#include "platform/game_object.h"

namespace bb::platform {

class Animator : public Behaviour {
 public:
  Animator() = default;
  explicit Animator(std::string graphPath) : graphPath_(std::move(graphPath)) {}

  float speed = 1;
  // A clip's named event was passed (name).
  Event<const std::string&> animationEvent;
  // The current state's clip reached its end (state name); a looping state
  // announces every round.
  Event<const std::string&> stateEnded;

  // Loads the graph (and its clips) and enters its default state; false on failure (logged).
  bool Load(std::string_view graphPath);
  void SetGraph(std::shared_ptr<const AnimationGraph> graph);
  const AnimationGraph* graph() const { return graph_.get(); }

  // Plays a state from its start (or from `normalizedTime` of its clip).
  void Play(std::string_view state, float normalizedTime = 0);
  // Uses another clip for a state (an idle swapped per weapon).
  void OverrideClip(std::string_view state, std::string_view clipPath);

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

  const std::string& currentState() const { return state_; }
  bool IsInState(std::string_view name) const { return state_ == name; }
  // Seconds one round of the current state takes at the current speeds.
  float currentStateLength() const;
  // Rounds played of the current state (1.5 = one and a half).
  float normalizedTime() const;

  // Moves time on by `dt` seconds (Update does it with the frame time), then
  // takes at most one transition and poses the parts.
  void Advance(float dt);
  static constexpr int kMaxRounds = 64;

 protected:
  void Awake() override;
  void Update() override;

 private:
  struct Value {
    ParameterType type;
    float number = 0;  // ints, floats, bools (0/1) and triggers (0/1)
  };
  Value* Param(std::string_view name, ParameterType type);
  const Value* Param(std::string_view name, ParameterType type) const;
  void Enter(const std::string& state, float normalizedTime);
  const AnimationClip* Clip() const { return clip_.get(); }
  bool ConditionsHold(const GraphTransition& t) const;
  bool TryTransitions();
  void FireEvents(float from, float to, bool includeFrom);

  std::string graphPath_;
  std::shared_ptr<const AnimationGraph> graph_;
  std::map<std::string, Value, std::less<>> params_;
  std::map<std::string, std::string, std::less<>> overrides_;
  std::set<std::string, std::less<>> reported_;  // unknown names already logged
  std::string state_;
  std::shared_ptr<const AnimationClip> clip_;
  float time_ = 0;   // within the current round
  int rounds_ = 0;   // completed rounds of a looping clip
  bool fresh_ = true;   // events at time 0 are still due
  bool ended_ = false;  // a one-shot clip has announced its end
};

}  // namespace bb::platform
