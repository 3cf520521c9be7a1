/*
 * Turns the JSON text of an arena into ArenaArt and registers the engine templates that build it.
 * The Read helpers go down from arena to layer to piece, and the first failed check writes *error
 * and rejects the whole arena. Register then makes one template per piece and one for the arena,
 * tied together by PieceTemplateName: the arena's ArenaScenery later instantiates its pieces by
 * those names. RegisterAll does this for the JSON files in the arenas folder.
 */
#include "combat/arena_template.h"

#include <nlohmann/json.hpp>

#include "combat/arena_loader.h"
#include "combat/arena_scenery.h"
#include "platform/files.h"
#include "platform/json_document.h"
#include "platform/log.h"
#include "platform/sprite.h"

namespace bb {
namespace {

using nlohmann::json;

// Equal ends are accepted and pin the value. A missing key comes in as a null json, fails is_array
// and so counts as an error.
bool ReadRange(const json& value, SceneryRange& range, const std::string& what, std::string* error) {
  // The number checks must stand before the get<float> comparison, since nlohmann::json throws
  // when a string is read as a number.
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number() ||
      value[0].get<float>() > value[1].get<float>()) {
    *error = what + ": not a [min, max] pair";
    return false;
  }
  range = {value[0].get<float>(), value[1].get<float>()};
  return true;
}

bool ReadPair(const json& value, platform::Vec2& pair, const std::string& what, std::string* error) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
    *error = what + ": not a pair of numbers";
    return false;
  }
  pair = {value[0].get<float>(), value[1].get<float>()};
  return true;
}

bool ReadPiece(const json& doc, ArenaPieceArt& piece, const std::string& where, std::string* error) {
  if (!doc.is_object() || !doc.value("picture", json()).is_string()) {
    *error = where + ": a piece needs a picture";
    return false;
  }
  piece.picture = doc["picture"].get<std::string>();
  // size is required but pivot is optional: a piece without one keeps the middle, (0.5, 0.5).
  if (!ReadPair(doc.value("size", json()), piece.size, where + " size", error)) return false;
  if (doc.contains("pivot") && !ReadPair(doc["pivot"], piece.pivot, where + " pivot", error)) return false;
  if (!(piece.size.x > 0 && piece.size.y > 0)) {
    *error = where + ": a piece needs a size above zero";
    return false;
  }
  return true;
}

bool ReadLayer(const json& doc, ArenaLayerArt& art, std::string* error) {
  if (!doc.is_object()) {
    *error = "a layer is not an object";
    return false;
  }
  art.name = doc.value("name", std::string());
  art.order = doc.value("order", 0);
  const std::string where = "layer " + art.name;
  SceneryLayer& layer = art.layer;
  layer.segmentLength = doc.value("segmentLength", 0.0f);
  // Without a length the layer could never recycle and the fighter would walk off its pieces.
  if (!(layer.segmentLength >= 1)) {
    *error = where + ": segmentLength must be at least 1";
    return false;
  }
  layer.minQuality = doc.value("minQuality", 0);
  // ArenaScenery::Start builds a layer when minQuality is at most the current level, so 0 keeps it
  // at every level from 0 up and 3 reserves it for level 3 and above.
  if (layer.minQuality < 0 || layer.minQuality > 3) {
    *error = where + ": minQuality must be 0 to 3";
    return false;
  }
  for (auto [key, range] : {std::pair{"firstX", &layer.firstX}, std::pair{"gap", &layer.gap},
                            std::pair{"y", &layer.y}, std::pair{"z", &layer.z}}) {
    if (!ReadRange(doc.value(key, json()), *range, where + " " + key, error)) return false;
  }
  // The arena is flat, so of the three rotation offsets only the one about z is used.
  const json rotation = doc.value("rotationOffset", json());
  if (!rotation.is_array() || rotation.size() != 3) {
    *error = where + " rotationOffset: not three [min, max] pairs";
    return false;
  }
  // With [[0, 0], [0, 0], [-5, 5]] the layer gets the range -5 to 5; the contents of the first two
  // entries are not checked.
  if (!ReadRange(rotation[2], layer.rotation, where + " rotationOffset", error)) return false;
  const json pieces = doc.value("pieces", json());
  if (!pieces.is_array() || pieces.empty()) {
    *error = where + ": no pieces";
    return false;
  }
  // Each piece becomes an engine template, so together with the limit of 64 layers an arena
  // registers at most 16384 of them, besides its own.
  if (pieces.size() > 256) {
    *error = where + ": at most 256 pieces";
    return false;
  }
  for (const json& piece : pieces) {
    if (!ReadPiece(piece, art.pieces.emplace_back(), where, error)) return false;
  }
  return true;
}

std::optional<ArenaArt> ReadArena(const json& doc, std::string* error) {
  ArenaArt art;
  art.name = doc.value("name", std::string());
  if (art.name.empty()) {
    *error = "an arena needs a name";
    return std::nullopt;
  }
  if (doc.contains("background")) {
    const json& colour = doc["background"];
    if (!colour.is_array() || colour.size() != 4) {
      *error = "background: not four numbers";
      return std::nullopt;
    }
    art.background = {colour[0].get<float>(), colour[1].get<float>(), colour[2].get<float>(), colour[3].get<float>()};
  }
  const json layers = doc.value("layers", json());
  if (!layers.is_array() || layers.empty()) {
    *error = "an arena needs layers";
    return std::nullopt;
  }
  if (layers.size() > 64) {
    *error = "an arena has at most 64 layers";
    return std::nullopt;
  }
  for (const json& layer : layers) {
    if (!ReadLayer(layer, art.layers.emplace_back(), error)) return std::nullopt;
  }
  return art;
}

platform::GameObject* MakePiece(platform::Engine& engine, platform::GameObject* parent, const std::string& name,
                                const ArenaPieceArt& piece, int order) {
  // Named as its template, so recycling can tell neighbours of one kind apart.
  platform::GameObject* object = engine.CreateObject(name, parent);
  auto* sprite = object->AddComponent<platform::Sprite>(piece.picture, piece.size);
  sprite->pivot = piece.pivot;
  sprite->order = order;
  return object;
}

platform::GameObject* MakeArena(platform::Engine& engine, platform::GameObject* parent,
                                const ArenaArt& art, const std::vector<SceneryLayer>& layers) {
  platform::GameObject* root = engine.CreateObject(art.name, parent);
  // The loader lifts the arena to its fixed place; the art measures y from the
  // line the fighters stand on, so the scenery sits that much lower again.
  platform::GameObject* sceneryObject = engine.CreateObject("Scenery", root);
  // The loader's y of 15 and this -15 cancel out, which puts y = 0 of the art at height 0; the
  // loader's z of 53 stays.
  sceneryObject->transform().localPosition = {0, -ArenaLoader::kArenaPosition.y, 0};
  auto* scenery = sceneryObject->AddComponent<ArenaScenery>();
  // Each arena gets its own copy, since pieces and edgesPassed change while it runs. lighting and
  // cameraEffectTemplate keep their defaults, so ArenaLoader::AttachCameraEffects adds nothing for
  // arenas made here.
  scenery->layers = layers;
  return root;
}

}  // namespace

std::optional<ArenaArt> ArenaArt::FromText(const std::string& text, std::string* error) {
  return platform::ReadJsonObject<ArenaArt>(text, error, ReadArena);
}

std::optional<ArenaArt> ArenaArt::Load(const std::string& name) {
  const auto text = platform::Resources::LoadText("arenas/" + name);
  if (!text) {
    platform::Log::Error("Not Load: arenas/" + name);
    return std::nullopt;
  }
  std::string error;
  auto art = FromText(*text, &error);
  if (!art) platform::Log::Error("arenas/" + name + ": " + error);
  return art;
}

std::string ArenaTemplate::PieceTemplateName(const ArenaArt& art, const ArenaLayerArt& layer, std::size_t index) {
  // Layer "back" of arena "forest" has the pieces forest/back/0, forest/back/1 and so on. Layers
  // of one arena need different names, or their pieces would get the same template names.
  return art.name + "/" + layer.name + "/" + std::to_string(index);
}

void ArenaTemplate::Register(platform::Engine& engine, const ArenaArt& art) {
  std::vector<SceneryLayer> layers;
  for (const ArenaLayerArt& layerArt : art.layers) {
    SceneryLayer& layer = layers.emplace_back(layerArt.layer);
    layer.templates.clear();
    for (std::size_t i = 0; i < layerArt.pieces.size(); ++i) {
      const std::string name = PieceTemplateName(art, layerArt, i);
      layer.templates.push_back(name);
      // The closure owns copies of the name, the piece and the order, because RegisterAll's art is
      // gone by the time the engine instantiates a piece.
      engine.RegisterTemplate(name, [name, piece = layerArt.pieces[i], order = layerArt.order](
                                        platform::Engine& e, platform::GameObject* parent) {
        return MakePiece(e, parent, name, piece, order);
      });
    }
  }
  // The capture copies layers as it stands, so this must follow the loop that fills in the
  // template names.
  engine.RegisterTemplate(art.name, [art, layers](platform::Engine& e, platform::GameObject* parent) {
    return MakeArena(e, parent, art, layers);
  });
}

std::vector<std::string> ArenaTemplate::RegisterAll(platform::Engine& engine) {
  std::vector<std::string> names;
  for (const auto& path : platform::Files::ListFiles(platform::Paths::ResourcesFolder() / "arenas", ".json")) {
    // The stem only finds the file; the arena is registered under the name inside the JSON, which
    // may differ and is what the returned list holds. A file that fails is skipped and the rest
    // still register.
    const auto art = ArenaArt::Load(path.stem().string());
    if (!art) continue;
    Register(engine, *art);
    names.push_back(art->name);
  }
  return names;
}

}  // namespace bb
