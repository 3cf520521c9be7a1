#pragma once
// The arena template's own script: builds its scenery layers, applies its
// lighting, puts its camera effect under the main camera, and recycles the
// scenery pieces as the fighter drifts along x, keeping the view filled.

#include <string>
#include <string_view>
#include <vector>

#include "combat/scenery_layer.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/random.h"

namespace bb {

// The arena's light. The renderer has no ambient light or fog of its own;
// the arena publishes what it asks for here, for the presentation to read.
struct ArenaLighting {
  platform::Color ambientSky{0.5f, 0.5f, 0.6f, 1};
  platform::Color ambientEquator{0.4f, 0.4f, 0.45f, 1};
  platform::Color ambientGround{0.2f, 0.2f, 0.2f, 1};
  float fogDensity = 0;
  platform::Color fogColour{0.5f, 0.5f, 0.5f, 1};
  std::string skyMaterial;
  bool operator==(const ArenaLighting&) const = default;
};

class ArenaScenery : public platform::Behaviour {
 public:
  static constexpr float kEdgeShare = 0.1f;  // of a segment, on either side of its edge
  // World units the following camera may trail the fighter by after a dash,
  // its shake included.
  static constexpr float kCameraTrail = 400;
  static constexpr int kMostPiecesPerSide = 8;

  // ---- set on the template
  std::vector<SceneryLayer> layers;
  ArenaLighting lighting;
  std::string cameraEffectTemplate;  // empty: none
  bool isActive = true;
  // World units either side of the fighter every layer must cover. 0 at the
  // start: half the main camera's view and its trail (nothing without a camera).
  float viewReach = 0;

  // The lighting of the arena started last.
  static inline ArenaLighting currentLighting;

  void BuildLayer(SceneryLayer& layer);
  // One frame's recycling for the fighter at x.
  void Recycle(SceneryLayer& layer, float playerX);
  // A new run: every layer spread around a fresh x.
  void Rebuild();
  // Pieces a layer keeps on either side of its middle one so that `viewReach`
  // stays covered up to the moment a piece is recycled (at least one).
  int PiecesPerSide(const SceneryLayer& layer) const;

  // A piece's template name: its object name without the " (Clone)" a copy may carry.
  static std::string_view TemplateNameOf(const platform::GameObject& piece);

 protected:
  void Start() override;
  void Update() override;

 private:
  enum class Side { Left, Right };
  void AddPiece(SceneryLayer& layer, Side side);
  // A piece a gap beyond the edge piece on that side, of another kind.
  bool Extend(SceneryLayer& layer, Side side);
  // Draws a template whose name differs from `avoid` when the layer has one.
  const std::string* DrawTemplate(const SceneryLayer& layer, std::string_view avoid);
  platform::GameObject* CreatePiece(SceneryLayer& layer, const std::string& templateName, float x);
  void PlaceRandomly(const SceneryLayer& layer, platform::GameObject& piece, float x);
  float Draw(SceneryRange range) { return random().Range(range.min, range.max); }
  static platform::Random& random() { return platform::Random::Shared(); }
};

}  // namespace bb
