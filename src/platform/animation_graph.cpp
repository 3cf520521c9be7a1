/*
 * Reads an animation state graph from JSON and refuses one whose names or types do not fit
 * together. ParseDocument goes through parameters, states, the default state and transitions in
 * that order, because a transition is checked against the states and its conditions against the
 * parameters read before it. The first error ends the parse with a message, so a caller gets a
 * complete graph or nothing. Load adds the file lookup, the log and a cache of shared, const
 * graphs.
 */
#include "platform/animation_graph.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/json_document.h"
#include "platform/log.h"

namespace bb::platform {
namespace {

using nlohmann::json;

std::optional<ParameterType> TypeNamed(const std::string& s) {
  if (s == "int") return ParameterType::Int;
  if (s == "float") return ParameterType::Float;
  if (s == "bool") return ParameterType::Bool;
  if (s == "trigger") return ParameterType::Trigger;
  return std::nullopt;
}

// `g` is the graph still being built, with its parameters already in place. For a float parameter
// "speed", ["speed", ">", 0.5] gives the operator Greater and the value 0.5.
std::optional<GraphCondition> ReadCondition(const AnimationGraph& g, const json& c, std::string* error) {
  if (!c.is_array() || c.empty() || !c[0].is_string()) {
    *error = "a condition is [parameter, op, value] or [trigger]";
    return std::nullopt;
  }
  GraphCondition cond;
  cond.parameter = c[0].get<std::string>();
  const GraphParameter* p = g.FindParameter(cond.parameter);
  if (!p) {
    *error = "a condition names the unknown parameter '" + cond.parameter + "'";
    return std::nullopt;
  }
  if (p->type == ParameterType::Trigger) {
    if (c.size() != 1) {
      *error = "a trigger condition is just [\"" + cond.parameter + "\"]";
      return std::nullopt;
    }
    // A trigger is named alone, so the operator and value keep their defaults and mean nothing
    // here.
    return cond;
  }
  if (c.size() != 3 || !c[1].is_string()) {
    *error = "the condition on '" + cond.parameter + "' needs an operator and a value";
    return std::nullopt;
  }
  // Equality fits each type that gets this far; the order operators are refused for a bool, which
  // has no greater or less.
  const std::string op = c[1].get<std::string>();
  if (op == "==") cond.op = GraphCondition::Op::Equal;
  else if (op == "!=") cond.op = GraphCondition::Op::NotEqual;
  else if (op == ">" && p->type != ParameterType::Bool) cond.op = GraphCondition::Op::Greater;
  else if (op == "<" && p->type != ParameterType::Bool) cond.op = GraphCondition::Op::Less;
  else {
    *error = "the operator '" + op + "' does not fit '" + cond.parameter + "'";
    return std::nullopt;
  }
  if (p->type == ParameterType::Bool ? !c[2].is_boolean() : !c[2].is_number()) {
    *error = "the value compared with '" + cond.parameter + "' has the wrong type";
    return std::nullopt;
  }
  // Bools become 1 or 0, so one float field serves all parameter types; a parameter's default is
  // stored in the same way.
  cond.value = c[2].is_boolean() ? (c[2].get<bool>() ? 1.0f : 0.0f) : c[2].get<float>();
  return cond;
}

}  // namespace

// The first state of that name wins. The pointer leads into `states` and holds only until that
// vector changes.
const GraphState* AnimationGraph::FindState(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

const GraphParameter* AnimationGraph::FindParameter(std::string_view name) const {
  for (const auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

std::optional<AnimationGraph> AnimationGraph::Parse(std::string_view text, std::string* error) {
  return ReadJsonObject<AnimationGraph>(text, error, &AnimationGraph::ParseDocument);
}

std::optional<AnimationGraph> AnimationGraph::ParseDocument(const json& doc, std::string* error) {
  AnimationGraph g;
  for (const auto& p : doc.value("parameters", json::array())) {
    GraphParameter param;
    // at() throws when the key is missing, while value() falls back to a default; this is what
    // makes the name required and the type optional.
    param.name = p.at("name").get<std::string>();
    const auto type = TypeNamed(p.value("type", "int"));
    if (!type) {
      *error = "parameter '" + param.name + "' has an unknown type";
      return std::nullopt;
    }
    param.type = *type;
    const json d = p.value("default", json(0));
    param.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f) : d.get<float>();
    g.parameters.push_back(std::move(param));
  }
  for (const auto& s : doc.value("states", json::array())) {
    GraphState st{s.at("name").get<std::string>(), s.at("clip").get<std::string>(), s.value("speed", 1.0f)};
    // Speed 0 is allowed, and the negated test refuses a NaN as well.
    if (!(st.speed >= 0 && st.speed <= kMaxStateSpeed)) {
      *error = "state '" + st.name + "': speed must lie between 0 and " + std::to_string(static_cast<int>(kMaxStateSpeed));
      return std::nullopt;
    }
    g.states.push_back(std::move(st));
  }
  // This must come before the default is read, since front() on an empty vector is undefined.
  // Without a "default" entry the first state in the file is taken.
  if (g.states.empty()) {
    *error = "no states";
    return std::nullopt;
  }
  g.defaultState = doc.value("default", g.states.front().name);
  if (!g.FindState(g.defaultState)) {
    *error = "the default state '" + g.defaultState + "' does not exist";
    return std::nullopt;
  }
  for (const auto& t : doc.value("transitions", json::array())) {
    GraphTransition tr;
    tr.from = t.at("from").get<std::string>();
    tr.to = t.at("to").get<std::string>();
    // "*" is accepted only as the source; the target must be a state that exists.
    if ((tr.from != "*" && !g.FindState(tr.from)) || !g.FindState(tr.to)) {
      *error = "the transition " + tr.from + " -> " + tr.to + " names an unknown state";
      return std::nullopt;
    }
    if (t.contains("exitTime")) tr.exitTime = t.at("exitTime").get<float>();
    // A transition without "when" gets an empty condition list.
    for (const auto& c : t.value("when", json::array())) {
      auto cond = ReadCondition(g, c, error);
      if (!cond) return std::nullopt;
      tr.conditions.push_back(std::move(*cond));
    }
    g.transitions.push_back(std::move(tr));
  }
  return g;
}

std::shared_ptr<const AnimationGraph> AnimationGraph::Load(std::string_view resourcePath) {
  static std::map<std::string, std::shared_ptr<const AnimationGraph>, std::less<>> cache;
  const auto path = Resources::FindText(resourcePath);
  if (!path) {
    Log::Error("Animation graph not found: " + std::string(resourcePath));
    return nullptr;
  }
  // Only graphs that parsed are in the cache. A missing or faulty file is tried and logged again
  // at each call, unlike in AnimationClip::Load, which remembers failures.
  if (auto it = cache.find(path->string()); it != cache.end()) return it->second;
  const auto text = Files::ReadText(*path);
  // This text is the reason logged when the file was found but could not be read, as Parse is then
  // not called.
  std::string error = "unreadable file";
  auto graph = text ? Parse(*text, &error) : std::nullopt;
  if (!graph) {
    Log::Error("Animation graph " + std::string(resourcePath) + " is unreadable: " + error);
    return nullptr;
  }
  auto shared = std::make_shared<const AnimationGraph>(std::move(*graph));
  cache.emplace(path->string(), shared);
  return shared;
}

}  // namespace bb::platform
