#pragma once
// A cut-out figure described in data: its parts (pictures on a tree of nodes)
// and the animation graph that moves them. Build() creates the parts below a
// root object, named so that clips address them by path ("hips/torso/head"),
// and puts an Animator with the figure's graph on the root.
//
//   {"graph": "animations/kappa/graph",
//    "facing": "left",
//    "anchors": {"overhead": [0, 330]},
//    "parts": [
//      {"name": "hips", "picture": "sprites/kappa/hips", "size": [90, 60],
//       "pivot": [0.5, 0.5], "position": [0, 120], "order": 4},
//      {"name": "torso", "parent": "hips", "picture": "sprites/kappa/torso",
//       "size": [110, 130], "pivot": [0.5, 0.05], "position": [0, 10], "order": 5},
//      {"name": "shield", "parent": "torso", "picture": "sprites/overlays/shield",
//       "size": [120, 150], "position": [-40, 60], "order": 9, "active": false},
//      {"name": "weapon_socket", "parent": "torso", "position": [-30, 40]}]}
//
// Part fields: "name" (unique in the figure; no "/"), "parent" (a part listed
// earlier; none: the root), "picture" (none: a plain node without a sprite),
// "size", "pivot" (0..1, 0,0 bottom left), "position" (from the parent's
// origin, y up), "rotation" (degrees), "scale" ([x, y]), "order" (draw order,
// added to Build's base order), "active". "facing" tells which way the figure
// looks at a root x scale of +1; "anchors" are named points of the root frame
// (where markers above the figure go).

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace bb::platform {

class Animator;
class Engine;
class GameObject;

struct FigurePart {
  std::string name;
  std::string parent;   // empty: the root
  std::string picture;  // empty: a plain node
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position;
  Vec2 scale{1, 1};
  float rotation = 0;
  int order = 0;
  bool active = true;
};

class FigureRig {
 public:
  static constexpr std::size_t kMaxParts = 256;
  std::string graph;            // resources path of the animation graph; may be empty
  std::string facing = "left";  // "left" or "right"
  std::map<std::string, Vec2, std::less<>> anchors;
  std::vector<FigurePart> parts;  // parents before their children

  const FigurePart* FindPart(std::string_view name) const;
  // The slash-separated path of a part below the root ("hips/torso/arm_front").
  std::string PathOf(const FigurePart& part) const;
  // The paths of every part, in file order.
  std::vector<std::string> PartPaths() const;

  // Parses a rig; on failure returns nothing and says why in `error`.
  static std::optional<FigureRig> Parse(std::string_view json, std::string* error);
  // From the resources ("figures/kappa" finds figures/kappa.json), loaded once;
  // failures are logged and give nothing.
  static std::shared_ptr<const FigureRig> Load(std::string_view resourcePath);

  // Creates the parts below `root` (sprite orders offset by `baseOrder`) and,
  // when the rig names a graph, adds an Animator with it to `root` after the
  // parts exist, so its first pose lands on them. Returns the Animator, or none.
  Animator* Build(Engine& engine, GameObject& root, int baseOrder = 0) const;

 private:
  static std::optional<FigureRig> ParseDocument(const nlohmann::json& doc, std::string* error);
};

}  // namespace bb::platform
