/*
 * Steps an animation state machine and poses an object from its clips. The graph supplies states,
 * transitions and parameter defaults; scripts change the parameters, and Advance moves time
 * through the current clip, announces events, then tests the transitions unless a listener has
 * switched state or clip. Play, transitions and a new graph switch state through Enter, which
 * resets the clock and poses the object at once. A graph must be set before parameters can be
 * written, since setting one rebuilds their table.
 */
#include "platform/animator.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"

namespace bb::platform {

// A graph already given by Load or SetGraph is kept, so waking does not reset its state.
void Animator::Awake() {
  if (!graphPath_.empty() && !graph_) Load(graphPath_);
}

bool Animator::Load(std::string_view graphPath) {
  std::string path(graphPath);  // graphPath may view graphPath_ itself
  auto g = AnimationGraph::Load(path);
  graphPath_ = std::move(path);
  if (!g) return false;
  SetGraph(std::move(g));
  return true;
}

// Parameters return to their defaults, but clip overrides and the names already reported carry
// over to the new graph.
void Animator::SetGraph(std::shared_ptr<const AnimationGraph> graph) {
  graph_ = std::move(graph);
  params_.clear();
  state_.clear();
  clip_.reset();
  if (!graph_) return;
  for (const auto& p : graph_->parameters) params_[p.name] = {p.type, p.defaultValue};
  Enter(graph_->defaultState, 0);
}

// A parameter of another type counts as missing, so SetBool on an int changes nothing.
Animator::Value* Animator::Param(std::string_view name, ParameterType type) {
  auto it = params_.find(name);
  if (it == params_.end() || it->second.type != type) {
    // Once per name: a script setting it every frame would flood the log.
    if (reported_.insert(std::string(name)).second)
      Log::Warning("Animator of " + gameObject().name() + " has no such parameter: " + std::string(name));
    return nullptr;
  }
  return &it->second;
}

const Animator::Value* Animator::Param(std::string_view name, ParameterType type) const {
  auto it = params_.find(name);
  return it == params_.end() || it->second.type != type ? nullptr : &it->second;
}

void Animator::SetTrigger(std::string_view name) {
  if (Value* v = Param(name, ParameterType::Trigger)) v->number = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Value* v = Param(name, ParameterType::Trigger)) v->number = 0;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (Value* v = Param(name, ParameterType::Int)) v->number = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
  const Value* v = Param(name, ParameterType::Int);
  return v ? static_cast<int>(v->number) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (Value* v = Param(name, ParameterType::Float)) v->number = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Value* v = Param(name, ParameterType::Float);
  return v ? v->number : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Value* v = Param(name, ParameterType::Bool)) v->number = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
  const Value* v = Param(name, ParameterType::Bool);
  return v && v->number != 0;
}

void Animator::Enter(const std::string& state, float normalizedTime) {
  const GraphState* s = graph_ ? graph_->FindState(state) : nullptr;
  if (!s) return;
  state_ = state;
  auto o = overrides_.find(state);
  clip_ = AnimationClip::Load(o != overrides_.end() ? o->second : s->clip);
  const float length = clip_ ? clip_->length : 1.0f;
  const float n = std::max(0.0f, normalizedTime);
  // Example: 2.25 on a looping 4 s clip gives rounds_ 2 and time_ 1; on a one-shot clip rounds_
  // stays 0 and time_ is held at 4.
  rounds_ = clip_ && clip_->loop ? static_cast<int>(n) : 0;
  time_ = std::min(length, (n - static_cast<float>(rounds_)) * length);
  fresh_ = true;
  ended_ = false;
  if (clip_) clip_->Apply(gameObject(), time_);
}

void Animator::Play(std::string_view state, float normalizedTime) {
  if (!graph_ || !graph_->FindState(state)) {
    Log::Warning("Animator of " + gameObject().name() + " has no state named " + std::string(state));
    return;
  }
  Enter(std::string(state), normalizedTime);
}

void Animator::OverrideClip(std::string_view state, std::string_view clipPath) {
  overrides_[std::string(state)] = std::string(clipPath);
  // A swap under the current state keeps the playing position, cut to the new clip's length; the
  // next Advance poses it.
  if (state_ == state) {
    clip_ = AnimationClip::Load(clipPath);
    if (clip_) time_ = std::min(time_, clip_->length);
  }
}

float Animator::currentStateLength() const {
  if (!clip_) return 0;
  const GraphState* s = graph_ ? graph_->FindState(state_) : nullptr;
  const float k = speed * (s ? s->speed : 1.0f);
  // A 3 s clip at state speed 1.5 and speed 1 takes 2 s. At speed 0 the plain clip length is
  // given, which avoids dividing by zero.
  return k > 0 ? clip_->length / k : clip_->length;
}

float Animator::normalizedTime() const {
  if (!clip_) return 0;
  return static_cast<float>(rounds_) + time_ / clip_->length;
}

bool Animator::ConditionsHold(const GraphTransition& t) const {
  for (const auto& c : t.conditions) {
    auto it = params_.find(c.parameter);
    if (it == params_.end()) return false;
    const float v = it->second.number;
    switch (c.op) {
      case GraphCondition::Op::TriggerSet: if (v == 0) return false; break;
      case GraphCondition::Op::Equal: if (v != c.value) return false; break;
      case GraphCondition::Op::NotEqual: if (v == c.value) return false; break;
      case GraphCondition::Op::Greater: if (!(v > c.value)) return false; break;
      case GraphCondition::Op::Less: if (!(v < c.value)) return false; break;
    }
  }
  // A one-shot clip resting at its end reads 1, so an exit time of 1 is met there.
  if (t.exitTime && normalizedTime() < *t.exitTime) return false;
  return true;
}

bool Animator::TryTransitions() {
  // Any-state transitions first, then the current state's, each in file order.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& t : graph_->transitions) {
      const bool any = t.from == "*";
      if (pass == 0 ? !any : t.from != state_) continue;
      if (any && t.to == state_) continue;
      if (!ConditionsHold(t)) continue;
      // Only the taken transition's triggers are used up; others stay set until used or reset.
      for (const auto& c : t.conditions)
        if (c.op == GraphCondition::Op::TriggerSet) params_[c.parameter].number = 0;
      Enter(t.to, 0);
      return true;
    }
  }
  return false;
}

// Spans leave out their start, so an event lying where two steps meet fires once; includeFrom lets
// in events at the point where a state or round begins.
void Animator::FireEvents(float from, float to, bool includeFrom) {
  if (!clip_) return;
  for (const auto& e : clip_->events) {
    const bool after = includeFrom ? e.time >= from : e.time > from;
    if (after && e.time <= to) animationEvent.Invoke(e.name);
  }
}

void Animator::Advance(float dt) {
  if (!graph_ || !clip_) return;
  const GraphState* s = graph_->FindState(state_);
  const float step = std::max(0.0f, dt * speed * (s ? s->speed : 1.0f));
  const float length = clip_->length;
  // Listeners may change the state (Play) while events are announced; stop then.
  const std::string state = state_;
  // Holding the clip keeps its event list alive while FireEvents walks it, even if a listener
  // swaps clip_.
  const auto clip = clip_;
  float from = time_;
  bool includeFrom = fresh_;
  fresh_ = false;
  // At most kMaxRounds rounds of a looping clip are played out in one step;
  // more could not be seen, and a tiny clip or a huge speed would never finish.
  float remaining = std::min(step, length * static_cast<float>(kMaxRounds));
  // Example: a looping 1 s clip at 0.75 with step 0.5 fires events up to 1, wraps, fires those
  // from 0 to 0.25 and stops with time_ 0.25 and one more round.
  for (int round = 0; round <= kMaxRounds + 1; ++round) {
    const float to = std::min(length, from + remaining);
    FireEvents(from, to, includeFrom);
    if (state_ != state || clip_ != clip) return;
    remaining -= to - from;
    time_ = to;
    if (to < length) break;
    if (!clip->loop) {
      // A finished one-shot clip reaches this point again on later steps; ended_ lets its end be
      // announced once per Enter.
      if (!ended_) {
        ended_ = true;
        stateEnded.Invoke(state);
        if (state_ != state || clip_ != clip) return;
      }
      break;
    }
    ++rounds_;
    time_ = 0;
    stateEnded.Invoke(state);
    if (state_ != state || clip_ != clip) return;
    if (remaining <= 0) {
      fresh_ = true;  // the next round's events at 0 are still due
      break;
    }
    from = 0;
    includeFrom = true;
  }
  // A taken transition has already posed the object in Enter.
  if (!TryTransitions() && clip_) clip_->Apply(gameObject(), time_);
}

void Animator::Update() { Advance(Time::deltaTime()); }

}  // namespace bb::platform
