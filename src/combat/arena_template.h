#pragma once
// Arena art read from arenas/<name>.json, and the engine templates made from
// it: one per arena (its ArenaScenery with three tiling layers) and one per
// scenery piece (a Sprite of the piece's picture).

#include <optional>
#include <string>
#include <vector>

#include "combat/scenery_layer.h"
#include "platform/engine.h"
#include "platform/math.h"

namespace bb {

struct ArenaPieceArt {
  std::string picture;
  platform::Vec2 size{100, 100};
  platform::Vec2 pivot{0.5f, 0.5f};
};

struct ArenaLayerArt {
  std::string name;
  int order = 0;
  // Ranges only; its templates are named when the arena is registered.
  SceneryLayer layer;
  std::vector<ArenaPieceArt> pieces;
};

struct ArenaArt {
  std::string name;
  platform::Color background{0, 0, 0, 1};
  std::vector<ArenaLayerArt> layers;

  static std::optional<ArenaArt> FromText(const std::string& text, std::string* error);
  // Resources path "arenas/<name>"; failures are logged.
  static std::optional<ArenaArt> Load(const std::string& name);
};

class ArenaTemplate {
 public:
  // The template of a layer's n-th piece.
  static std::string PieceTemplateName(const ArenaArt& art, const ArenaLayerArt& layer, std::size_t index);
  // Registers the arena under its name and each of its pieces.
  static void Register(platform::Engine& engine, const ArenaArt& art);
  // Every arenas/*.json among the resources; the names of the arenas registered.
  static std::vector<std::string> RegisterAll(platform::Engine& engine);
};

}  // namespace bb
