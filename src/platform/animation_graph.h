#pragma once
// The states of an animation player and the rules between them, read from a
// JSON data file. Each state plays a clip at a speed; a transition goes from a
// state (or from any state, "*") to another when all its conditions hold and,
// if it has one, the state has played to its exit time (1 = one full clip).
//
//   {"parameters": [{"name": "animationNumber", "type": "int", "default": -1},
//                   {"name": "Show", "type": "bool"}, {"name": "startTrigger", "type": "trigger"}],
//    "default": "idle",
//    "states": [{"name": "idle", "clip": "animations/demo/idle"},
//               {"name": "wave", "clip": "animations/demo/wave", "speed": 1.5}],
//    "transitions": [{"from": "*", "to": "wave", "when": [["animationNumber", "==", 1]]},
//                    {"from": "wave", "to": "idle", "exitTime": 1}]}
//
// Conditions: [int or float parameter, "==" | "!=" | ">" | "<", number],
// [bool parameter, "==" | "!=", true | false], or [trigger] (set; used up when
// the transition is taken).

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bb::platform {

enum class ParameterType { Int, Float, Bool, Trigger };

struct GraphParameter {
  std::string name;
  ParameterType type = ParameterType::Int;
  float defaultValue = 0;  // bools: 0 or 1
};

struct GraphState {
  std::string name;
  std::string clip;  // resources path of the clip
  float speed = 1;
};

struct GraphCondition {
  enum class Op { Equal, NotEqual, Greater, Less, TriggerSet };
  std::string parameter;
  Op op = Op::TriggerSet;
  float value = 0;
};

struct GraphTransition {
  std::string from;  // "*": any state (never into itself)
  std::string to;
  std::vector<GraphCondition> conditions;
  std::optional<float> exitTime;  // in clip lengths
};

class AnimationGraph {
 public:
  // A state plays its clip at 0 to this many times its own speed.
  static constexpr float kMaxStateSpeed = 100.0f;
  std::vector<GraphParameter> parameters;
  std::vector<GraphState> states;
  std::vector<GraphTransition> transitions;
  std::string defaultState;

  const GraphState* FindState(std::string_view name) const;
  const GraphParameter* FindParameter(std::string_view name) const;

  static std::optional<AnimationGraph> Parse(std::string_view json, std::string* error);
  // From the resources, loaded once; failures are logged and give nothing.
  static std::shared_ptr<const AnimationGraph> Load(std::string_view resourcePath);

 private:
  static std::optional<AnimationGraph> ParseDocument(const nlohmann::json& doc, std::string* error);
};

}  // namespace bb::platform
