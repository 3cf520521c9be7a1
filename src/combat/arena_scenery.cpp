/*
 * Fills each scenery layer with a row of pieces and shifts that row along x with the fighter.
 * Start builds the layers the quality level allows, Update calls Recycle each frame, and Recycle
 * moves a row by adding a piece at one end and dropping the one at the other. layer.edgesPassed
 * holds the segment edges already served, so BuildLayer and Rebuild, which centre the row on
 * firstX again, must set it to 0.
 */
#include "combat/arena_scenery.h"

#include <algorithm>
#include <cmath>

#include "level/fighter_place.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/screen.h"

namespace bb {
namespace {

bool ByX(const platform::GameObject* a, const platform::GameObject* b) {
  return a->transform().localPosition.x < b->transform().localPosition.x;
}

}  // namespace

void ArenaScenery::Start() {
  // Half the visible width plus the trail: a design width of 1920 at zoom 1 gives 960 + 400 =
  // 1360. This has to come before BuildLayer, which reads viewReach through PiecesPerSide. A value
  // above 0 set on the template is kept.
  if (const platform::Camera* camera = platform::Camera::Main(); !(viewReach > 0) && camera && camera->zoom > 0) {
    viewReach = static_cast<float>(platform::Screen::designWidth) / (2 * camera->zoom) + kCameraTrail;
  }
  // A lower quality level leaves out the layers it cannot afford.
  const int quality = platform::QualitySettings::GetQualityLevel();
  for (SceneryLayer& layer : layers) {
    if (layer.minQuality <= quality) BuildLayer(layer);
  }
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
  const float playerX = FighterPlace::X();
  for (SceneryLayer& layer : layers) {
    if (!layer.pieces.empty()) Recycle(layer, playerX);
  }
}

std::string_view ArenaScenery::TemplateNameOf(const platform::GameObject& piece) {
  std::string_view name = piece.name();
  // The longer suffix comes first; the other way round "Rock (Clone)" would keep its trailing
  // space and match no template name.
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
  // Past this point templates is not empty, so the draws below can be dereferenced unchecked.
  if (!first) return;
  platform::GameObject* firstPiece = CreatePiece(layer, *first, Draw(layer.firstX));
  if (!firstPiece) return;
  const float firstX = firstPiece->transform().localPosition.x;
  CreatePiece(layer, *DrawTemplate(layer, layer.lastTemplateName), firstX + Draw(layer.gap));
  CreatePiece(layer, *DrawTemplate(layer, layer.lastTemplateName), firstX - Draw(layer.gap));
  for (int i = 1; i < PiecesPerSide(layer); ++i) {
    Extend(layer, Side::Right);
    Extend(layer, Side::Left);
  }
  layer.edgesPassed = 0;
}

int ArenaScenery::PiecesPerSide(const SceneryLayer& layer) const {
  // The smallest gap is the worst case, as it covers the least. With a reach of 1360, segments of
  // 1000, a spread of 100 and a gap of 1000, needed is 2460 / 1000 - 0.5 = 1.96, so 2 pieces per
  // side.
  const float gap = layer.gap.min;
  if (!(viewReach > 0) || !(gap > 0)) return 1;
  // Just before a piece is recycled the fighter stands a segment past the
  // middle piece, which may lie up to the first piece's spread the other way;
  // a piece covers about a gap, half of it beyond its own x.
  const float spread = std::max({0.0f, -layer.firstX.min, layer.firstX.max});
  const float needed = (viewReach + layer.segmentLength + spread) / gap - 0.5f;
  return std::clamp(static_cast<int>(std::ceil(needed)), 1, kMostPiecesPerSide);
}

// Each edge crossed moves the row by one drawn gap while the fighter travels one segmentLength, so
// gaps averaging far from segmentLength let the row slip away from him.
void ArenaScenery::Recycle(SceneryLayer& layer, float playerX) {
  const float length = layer.segmentLength;
  if (!(length > 0) || !std::isfinite(playerX)) return;
  const float away = std::fabs(playerX);
  if (away > kEdgeShare * length) {
    // With a length of 1000, x = 1050 leaves r = 50 and x = -950 leaves r = 950; both are
    // rightEntered, while x = 950 and x = -1050 are leftEntered.
    const float r = std::fmod(away, length);
    const bool nearEnd = r > (1 - kEdgeShare) * length;
    const bool nearStart = r < kEdgeShare * length;
    const bool positive = playerX > 0;
    if (!nearEnd && !nearStart) {
      layer.crossing = SegmentCrossing::between;
    } else if ((nearEnd && !positive) || (nearStart && positive)) {
      layer.crossing = SegmentCrossing::rightEntered;  // past a right edge, or not yet out of it going left
    } else {
      layer.crossing = SegmentCrossing::leftEntered;
    }
  }
  // A piece per edge crossed, counted rather than seen near the edge: a dash
  // or a stalled frame can carry the fighter over an edge's whole margin.
  const int edges = static_cast<int>(std::clamp(playerX / length, -1e6f, 1e6f));
  // The cast truncates toward zero, so nothing moves between -length and length. At x = 2300 with
  // a length of 1000, edges is 2 and two pieces go on the right; back at 1900 it is 1 and one goes
  // on the left. edgesPassed advances even when no piece could be made.
  for (; layer.edgesPassed < edges; ++layer.edgesPassed) AddPiece(layer, Side::Right);
  for (; layer.edgesPassed > edges; --layer.edgesPassed) AddPiece(layer, Side::Left);
}

bool ArenaScenery::Extend(SceneryLayer& layer, Side side) {
  if (layer.pieces.empty()) return false;
  const platform::GameObject* edge = side == Side::Left
                                         ? *std::min_element(layer.pieces.begin(), layer.pieces.end(), ByX)
                                         : *std::max_element(layer.pieces.begin(), layer.pieces.end(), ByX);
  // Avoids the kind of the piece it will stand next to, which need not be lastTemplateName, the
  // kind made last on either side.
  const std::string* chosen = DrawTemplate(layer, TemplateNameOf(*edge));
  if (!chosen) return false;
  const float gap = Draw(layer.gap);
  const float x = edge->transform().localPosition.x + (side == Side::Left ? -gap : gap);
  return CreatePiece(layer, *chosen, x) != nullptr;
}

void ArenaScenery::AddPiece(SceneryLayer& layer, Side side) {
  if (layer.pieces.empty()) return;
  platform::GameObject* other = side == Side::Left
                                    ? *std::max_element(layer.pieces.begin(), layer.pieces.end(), ByX)
                                    : *std::min_element(layer.pieces.begin(), layer.pieces.end(), ByX);
  // If no new piece came, the opposite one stays, so the row never shrinks.
  if (!Extend(layer, side)) return;
  std::erase(layer.pieces, other);
  gameObject().engine().Destroy(other);
}

// Moves the existing pieces rather than making new ones, so their kinds, rotations and number stay
// as they are.
void ArenaScenery::Rebuild() {
  for (SceneryLayer& layer : layers) {
    if (layer.pieces.empty()) continue;
    std::vector<platform::GameObject*> sorted = layer.pieces;
    std::stable_sort(sorted.begin(), sorted.end(), ByX);
    // The middle piece at a fresh x, the others a gap apart outwards from it.
    const std::size_t middle = (sorted.size() - 1) / 2;
    const float x = Draw(layer.firstX);
    PlaceRandomly(layer, *sorted[middle], x);
    float at = x;
    for (std::size_t i = middle + 1; i < sorted.size(); ++i) PlaceRandomly(layer, *sorted[i], at += Draw(layer.gap));
    at = x;
    // i is unsigned, so the test comes before the decrement: with five pieces middle is 2 and i
    // runs 1, 0.
    for (std::size_t i = middle; i-- > 0;) PlaceRandomly(layer, *sorted[i], at -= Draw(layer.gap));
    layer.edgesPassed = 0;
  }
}

}  // namespace bb
