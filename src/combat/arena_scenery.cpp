#include "combat/arena_scenery.h"

#include <algorithm>
#include <cmath>

#include "combat/fight_links.h"
#include "platform/engine.h"

namespace bb {

void ArenaScenery::Start() {
  for (SceneryLayer& layer : layers) BuildLayer(layer);
  currentLighting = lighting;
  platform::Engine& engine = gameObject().engine();
  if (platform::GameObject* camera = engine.Find("MainCamera"); camera && !cameraEffectTemplate.empty()) {
    if (platform::GameObject* effect = engine.Instantiate(cameraEffectTemplate, camera)) {
      effect->transform() = platform::Transform{};
    }
  }
  gameObject().SetActive(isActive);
}

void ArenaScenery::Update() {
  const float playerX = FightLinks::Hooks().PlayerX();
  for (SceneryLayer& layer : layers) Recycle(layer, playerX);
}

std::string_view ArenaScenery::TemplateNameOf(const platform::GameObject& piece) {
  std::string_view name = piece.name();
  for (std::string_view suffix : {" (Clone)", "(Clone)"}) {
    if (name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
  }
  return name;
}

const std::string* ArenaScenery::DrawTemplate(const SceneryLayer& layer, std::string_view avoid) {
  if (layer.templates.empty()) return nullptr;
  // A layer of one kind of piece repeats it rather than drawing for ever.
  const bool canAvoid = std::any_of(layer.templates.begin(), layer.templates.end(),
                                    [avoid](const std::string& name) { return name != avoid; });
  const std::string* chosen = nullptr;
  do {
    chosen = &layer.templates[static_cast<std::size_t>(random().Range(0, static_cast<int>(layer.templates.size())))];
  } while (canAvoid && *chosen == avoid);
  return chosen;
}

void ArenaScenery::PlaceRandomly(const SceneryLayer& layer, platform::GameObject& piece, float x) {
  piece.transform().localPosition = {x, Draw(layer.y), Draw(layer.z)};
}

platform::GameObject* ArenaScenery::CreatePiece(SceneryLayer& layer, const std::string& templateName, float x) {
  platform::GameObject* piece = gameObject().engine().Instantiate(templateName, &gameObject());
  if (!piece) return nullptr;
  piece->transform().localRotation += Draw(layer.rotation);
  PlaceRandomly(layer, *piece, x);
  layer.lastTemplateName = templateName;
  layer.pieces.push_back(piece);
  return piece;
}

void ArenaScenery::BuildLayer(SceneryLayer& layer) {
  platform::Engine& engine = gameObject().engine();
  for (platform::GameObject* piece : layer.pieces) engine.Destroy(piece);
  layer.pieces.clear();
  const std::string* first = DrawTemplate(layer, layer.lastTemplateName);
  if (!first) return;
  platform::GameObject* firstPiece = CreatePiece(layer, *first, Draw(layer.firstX));
  if (!firstPiece) return;
  const float firstX = firstPiece->transform().localPosition.x;
  CreatePiece(layer, *DrawTemplate(layer, layer.lastTemplateName), firstX + Draw(layer.gap));
  CreatePiece(layer, *DrawTemplate(layer, layer.lastTemplateName), firstX - Draw(layer.gap));
}

void ArenaScenery::Recycle(SceneryLayer& layer, float playerX) {
  const float length = layer.segmentLength;
  const float away = std::fabs(playerX);
  if (!(length > 0) || away <= kEdgeShare * length) return;
  const float r = std::fmod(away, length);
  const bool nearEnd = r > (1 - kEdgeShare) * length;
  const bool nearStart = r < kEdgeShare * length;
  if (!nearEnd && !nearStart) {
    layer.crossing = SegmentCrossing::between;
    return;
  }
  const bool positive = playerX > 0;
  // Past a segment's right edge: just into the next one going right, or not
  // yet out of this one going left; and the other way round.
  if ((nearEnd && !positive) || (nearStart && positive)) {
    if (layer.crossing == SegmentCrossing::leftEntered) AddPiece(layer, Side::Right);
    layer.crossing = SegmentCrossing::rightEntered;
  } else {
    if (layer.crossing == SegmentCrossing::rightEntered) AddPiece(layer, Side::Left);
    layer.crossing = SegmentCrossing::leftEntered;
  }
}

void ArenaScenery::AddPiece(SceneryLayer& layer, Side side) {
  if (layer.pieces.empty()) return;
  auto byX = [](const platform::GameObject* a, const platform::GameObject* b) {
    return a->transform().localPosition.x < b->transform().localPosition.x;
  };
  auto leftmost = std::min_element(layer.pieces.begin(), layer.pieces.end(), byX);
  auto rightmost = std::max_element(layer.pieces.begin(), layer.pieces.end(), byX);
  platform::GameObject* edge = side == Side::Left ? *leftmost : *rightmost;
  platform::GameObject* other = side == Side::Left ? *rightmost : *leftmost;
  const std::string* chosen = DrawTemplate(layer, TemplateNameOf(*edge));
  if (!chosen) return;
  const float gap = Draw(layer.gap);
  const float x = edge->transform().localPosition.x + (side == Side::Left ? -gap : gap);
  if (!CreatePiece(layer, *chosen, x)) return;
  std::erase(layer.pieces, other);
  gameObject().engine().Destroy(other);
}

void ArenaScenery::Rebuild() {
  for (SceneryLayer& layer : layers) {
    if (layer.pieces.empty()) continue;
    auto byX = [](const platform::GameObject* a, const platform::GameObject* b) {
      return a->transform().localPosition.x < b->transform().localPosition.x;
    };
    auto leftmost = std::min_element(layer.pieces.begin(), layer.pieces.end(), byX);
    auto rightmost = std::max_element(layer.pieces.begin(), layer.pieces.end(), byX);
    platform::GameObject* left = *leftmost;
    platform::GameObject* right = *rightmost;
    const float x = Draw(layer.firstX);
    for (platform::GameObject* piece : layer.pieces) {
      float at = x;
      if (piece == left) at = x - Draw(layer.gap);
      if (piece == right && right != left) at = x + Draw(layer.gap);
      PlaceRandomly(layer, *piece, at);
    }
  }
}

}  // namespace bb
