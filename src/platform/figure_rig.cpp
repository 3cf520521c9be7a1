/*
 * Turns the JSON description of a cut-out figure into a checked FigureRig, and a rig into live
 * objects below a root. Load finds and reads the text, Parse passes it through ReadJsonObject to
 * ParseDocument, and ReadPart checks each part against the ones already accepted. Build leans on
 * what parsing has established, unique names and parents listed before children, to create the
 * tree in a single pass. Parsing stops at the first problem and describes it in the error string.
 */
#include "platform/figure_rig.h"

#include <nlohmann/json.hpp>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/json_document.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/sprite.h"

namespace bb::platform {
namespace {

using nlohmann::json;

// Reads [x, y] into `out`; absent keeps the default.
bool ReadPair(const json& part, const char* key, Vec2& out, std::string* error, const std::string& who) {
  if (!part.contains(key)) return true;
  const json& v = part[key];
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
    *error = "part '" + who + "': " + key + " needs [x, y]";
    return false;
  }
  out = {v[0].get<float>(), v[1].get<float>()};
  return true;
}

// The caller appends the part to the rig only after this returns true, so both FindPart lookups
// here see just the earlier entries. A false return always comes with a message in error.
bool ReadPart(const json& p, const FigureRig& rig, FigurePart& part, std::string* error) {
  // The message counts from one: when two parts have been accepted, the entry refused here is
  // reported as part 3.
  if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty()) {
    *error = "part " + std::to_string(rig.parts.size() + 1) + " has no name";
    return false;
  }
  part.name = p["name"].get<std::string>();
  // PathOf joins names with '/', so a part named "a/b" would have the same path as a part "b"
  // below "a".
  if (part.name.find('/') != std::string::npos) {
    *error = "part '" + part.name + "': a name cannot hold '/'";
    return false;
  }
  if (rig.FindPart(part.name)) {
    *error = "part '" + part.name + "' is listed twice";
    return false;
  }
  part.parent = p.value("parent", "");
  // The part itself is not in the rig yet, so naming itself as parent fails here as well. That
  // rules out cycles.
  if (!part.parent.empty() && !rig.FindPart(part.parent)) {
    *error = "part '" + part.name + "': its parent '" + part.parent + "' is not listed before it";
    return false;
  }
  part.picture = p.value("picture", "");
  if (!ReadPair(p, "size", part.size, error, part.name) || !ReadPair(p, "pivot", part.pivot, error, part.name) ||
      !ReadPair(p, "position", part.position, error, part.name) || !ReadPair(p, "scale", part.scale, error, part.name))
    return false;
  // Written as a negated test so that a NaN size would be refused too; a plain "<= 0" would let it
  // through.
  if (!(part.size.x > 0 && part.size.y > 0)) {
    *error = "part '" + part.name + "': size must be above 0";
    return false;
  }
  part.rotation = p.value("rotation", 0.0f);
  part.order = p.value("order", 0);
  part.active = p.value("active", true);
  return true;
}

}  // namespace

const FigurePart* FigureRig::FindPart(std::string_view name) const {
  for (const auto& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

// Walks from the part up to the root and puts each parent in front: "arm", then "torso/arm", then
// "hips/torso/arm". The walk stops at a part with an empty parent, because no parsed part has an
// empty name.
std::string FigureRig::PathOf(const FigurePart& part) const {
  std::string path = part.name;
  // Parents are listed first and names are unique, so this walk ends.
  for (const FigurePart* p = FindPart(part.parent); p; p = FindPart(p->parent)) path = p->name + "/" + path;
  return path;
}

std::vector<std::string> FigureRig::PartPaths() const {
  std::vector<std::string> paths;
  paths.reserve(parts.size());
  for (const auto& p : parts) paths.push_back(PathOf(p));
  return paths;
}

std::optional<FigureRig> FigureRig::Parse(std::string_view text, std::string* error) {
  return ReadJsonObject<FigureRig>(text, error, &FigureRig::ParseDocument);
}

std::optional<FigureRig> FigureRig::ParseDocument(const json& doc, std::string* error) {
  FigureRig rig;
  rig.graph = doc.value("graph", "");
  rig.facing = doc.value("facing", "left");
  if (rig.facing != "left" && rig.facing != "right") {
    *error = "facing is \"left\" or \"right\"";
    return std::nullopt;
  }
  const auto anchors = doc.find("anchors");
  if (anchors != doc.end() && !anchors->is_object()) {
    *error = "anchors are {\"name\": [x, y]}";
    return std::nullopt;
  }
  // Without anchors both ends are doc.end() and the loop body is skipped; anchors->end() is
  // evaluated only after the check that anchors exists.
  for (auto it = anchors == doc.end() ? doc.end() : anchors->begin(); anchors != doc.end() && it != anchors->end(); ++it) {
    const std::string& name = it.key();
    const json& at = it.value();
    if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number()) {
      *error = "anchor '" + name + "' needs [x, y]";
      return std::nullopt;
    }
    rig.anchors[name] = {at[0].get<float>(), at[1].get<float>()};
  }
  // A missing list becomes an empty array, so it is refused with the same message as an empty one.
  const json parts = doc.value("parts", json::array());
  if (!parts.is_array() || parts.empty()) {
    *error = "a figure needs parts";
    return std::nullopt;
  }
  // Exactly 256 parts still pass. Each part is looked up by a linear search through the earlier
  // ones, so this also bounds that work.
  if (parts.size() > kMaxParts) {
    *error = "a figure has at most " + std::to_string(kMaxParts) + " parts, not " + std::to_string(parts.size());
    return std::nullopt;
  }
  for (const auto& p : parts) {
    FigurePart part;
    if (!ReadPart(p, rig, part, error)) return std::nullopt;
    rig.parts.push_back(std::move(part));
  }
  return rig;
}

std::shared_ptr<const FigureRig> FigureRig::Load(std::string_view resourcePath) {
  // Failures are kept too, so a broken figure is reported once per run.
  static std::map<std::string, std::shared_ptr<const FigureRig>, std::less<>> cache;
  const auto path = Resources::FindText(resourcePath);
  // Found figures are keyed by their resolved file, so different spellings of one path share an
  // entry. Missing ones are keyed by "?" and the requested name; if the file turns up later the
  // key differs and it is loaded after all.
  const std::string key = path ? path->string() : "?" + std::string(resourcePath);
  // The stored pointer may be null, which means an earlier attempt failed and has already been
  // logged.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const FigureRig> result;
  const auto text = path ? Files::ReadText(*path) : std::nullopt;
  if (!text) {
    Log::Error("Figure not found: " + std::string(resourcePath));
  } else {
    std::string error;
    if (auto rig = Parse(*text, &error)) result = std::make_shared<const FigureRig>(std::move(*rig));
    else Log::Error("Figure " + std::string(resourcePath) + " is unreadable: " + error);
  }
  cache.emplace(key, result);
  return result;
}

// Needs parents ahead of their children in parts, as parsing ensures; for a rig filled by hand in
// another order, made.at throws.
Animator* FigureRig::Build(Engine& engine, GameObject& root, int baseOrder) const {
  std::map<std::string, GameObject*, std::less<>> made;
  for (const auto& part : parts) {
    GameObject* parent = part.parent.empty() ? &root : made.at(part.parent);
    GameObject* o = engine.CreateObject(part.name, parent);
    Transform& t = o->transform();
    t.localPosition = {part.position.x, part.position.y, 0};
    t.localRotation = part.rotation;
    t.localScale = {part.scale.x, part.scale.y, 1};
    // Size, pivot and order matter only for parts with a picture. With a base order of 10, a part
    // of order 4 draws at 14.
    if (!part.picture.empty()) {
      auto* s = o->AddComponent<Sprite>(part.picture, part.size);
      s->pivot = part.pivot;
      s->order = baseOrder + part.order;
    }
    made[part.name] = o;
  }
  // Deactivated only now, so that every part was created the same way.
  for (const auto& part : parts)
    if (!part.active) made.at(part.name)->SetActive(false);
  // The parts stay in place without a graph; null here means only that nothing animates them.
  if (graph.empty()) return nullptr;
  return root.AddComponent<Animator>(graph);
}

}  // namespace bb::platform
