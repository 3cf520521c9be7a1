// The shipped arenas as engine templates: each builds its three tiling layers
// of picture pieces, and those keep covering the fighter as it drifts far.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "combat/arena_scenery.h"
#include "combat/arena_template.h"
#include "level/fighter_place.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/sprite.h"
#include "shell/main_action_scene.h"

namespace bb {
namespace {

struct ShippedArenas : ::testing::Test {
  std::filesystem::path savedResources = platform::Paths::ResourcesFolder();
  platform::Engine engine;
  FighterPlace* fighter = engine.CreateObject("Fighter")->AddComponent<FighterPlace>();
  float& playerX = fighter->x;

  void SetUp() override {
    platform::Paths::SetResourcesFolder(std::filesystem::path(BB_SOURCE_DIR) / "data");
  }
  void TearDown() override { platform::Paths::SetResourcesFolder(savedResources); }

  ArenaScenery& Build(const std::string& name) {
    platform::GameObject* arena = engine.Instantiate(name);
    EXPECT_NE(arena, nullptr) << name;
    engine.StepWithDelta(0);  // its Start builds the layers
    return *arena->GetComponentInChildren<ArenaScenery>();
  }
};

TEST_F(ShippedArenas, EveryLevelsArenaIsRegistered) {
  const std::vector<std::string> names = ArenaTemplate::RegisterAll(engine);
  EXPECT_EQ(names, (std::vector<std::string>{"dojo", "rooftop"}));
  const auto levels = platform::Files::ReadText(std::filesystem::path(BB_SOURCE_DIR) / "data/levels.json");
  ASSERT_TRUE(levels);
  for (const std::string& name : names) {
    EXPECT_NE(levels->find("\"arenaName\": \"" + name + "\""), std::string::npos) << name;
  }
}

TEST_F(ShippedArenas, EachLayerHoldsThreePicturePiecesThatCoverTheFighterAsItDrifts) {
  for (const std::string& name : ArenaTemplate::RegisterAll(engine)) {
    SCOPED_TRACE(name);
    playerX = 0;
    const auto art = ArenaArt::Load(name);
    ASSERT_TRUE(art);
    ArenaScenery& scenery = Build(name);
    ASSERT_EQ(scenery.layers.size(), 3u);
    for (std::size_t i = 0; i < scenery.layers.size(); ++i) {
      const SceneryLayer& layer = scenery.layers[i];
      ASSERT_EQ(layer.pieces.size(), 3u);
      for (const platform::GameObject* piece : layer.pieces) {
        const auto* sprite = piece->GetComponent<platform::Sprite>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(platform::Resources::FindPicture(sprite->picture)) << sprite->picture;
        EXPECT_EQ(sprite->order, art->layers[i].order);
      }
    }
    const std::vector<platform::GameObject*> firstPieces = scenery.layers[0].pieces;
    // Out to the right and back past the start to the left, a step at a time.
    std::vector<float> path;
    for (float x = 0; x <= 12000; x += 50) path.push_back(x);
    for (float x = 12000; x >= -12000; x -= 50) path.push_back(x);
    for (float x : path) {
      playerX = x;
      engine.StepWithDelta(1.0 / 30.0);
      for (std::size_t i = 0; i < scenery.layers.size(); ++i) {
        const SceneryLayer& layer = scenery.layers[i];
        ASSERT_EQ(layer.pieces.size(), 3u) << "at " << x;
        // A piece is recycled only once the fighter crosses a segment edge, so
        // what the layer can promise either side is half a piece less the
        // spread of the first piece's place.
        const float reach = art->layers[i].pieces[0].size.x / 2 - art->layers[i].layer.firstX.max;
        const float halfWidth = art->layers[i].pieces[0].size.x / 2;
        auto byX = [](const platform::GameObject* a, const platform::GameObject* b) {
          return a->transform().localPosition.x < b->transform().localPosition.x;
        };
        const auto [left, right] = std::minmax_element(layer.pieces.begin(), layer.pieces.end(), byX);
        EXPECT_LE((*left)->transform().localPosition.x - halfWidth, x - reach) << art->layers[i].name << " at " << x;
        EXPECT_GE((*right)->transform().localPosition.x + halfWidth, x + reach) << art->layers[i].name << " at " << x;
      }
    }
    EXPECT_NE(scenery.layers[0].pieces, firstPieces);
  }
}

// Under the fight's camera every layer fills the whole view while the fighter
// dashes about, the camera trailing it as the play scene's camera does; one
// dash lands in a single frame, as after a stalled frame.
TEST_F(ShippedArenas, TheLayersFillTheViewWhileTheCameraTrailsTheDashes) {
  auto* camera = engine.CreateObject("Main Camera")->AddComponent<platform::Camera>();
  camera->zoom = MainActionScene::kCameraZoom;
  const float halfView = platform::Screen::designWidth / (2 * camera->zoom);
  // Dashes of the longest slide the zone allows: right far out, back past the
  // start, with turns at every step of the way.
  std::vector<float> dashes;
  for (int i = 0; i < 40; ++i) dashes.insert(dashes.end(), {270, 270, -270});
  for (int i = 0; i < 60; ++i) dashes.insert(dashes.end(), {-270, -270, 270});
  for (const std::string& name : ArenaTemplate::RegisterAll(engine)) {
    SCOPED_TRACE(name);
    const auto art = ArenaArt::Load(name);
    ASSERT_TRUE(art);
    playerX = 0;
    float cameraX = 0;
    ArenaScenery& scenery = Build(name);
    auto frame = [&](float x, float dt) {
      if (HasFailure()) return;
      playerX = x;
      cameraX += (playerX - cameraX) * std::min(1.0f, 6 * dt);
      engine.StepWithDelta(dt);
      for (std::size_t i = 0; i < scenery.layers.size(); ++i) {
        float left = 1e9f, right = -1e9f;
        for (const platform::GameObject* piece : scenery.layers[i].pieces) {
          const auto* sprite = piece->GetComponent<platform::Sprite>();
          const float at = piece->transform().localPosition.x - sprite->size.x * sprite->pivot.x;
          left = std::min(left, at);
          right = std::max(right, at + sprite->size.x);
        }
        EXPECT_LE(left, cameraX - halfView) << art->layers[i].name << " with the fighter at " << x;
        EXPECT_GE(right, cameraX + halfView) << art->layers[i].name << " with the fighter at " << x;
      }
    };
    for (std::size_t d = 0; d < dashes.size() && !HasFailure(); ++d) {
      const float from = playerX;
      if (d == 7) {
        frame(from + dashes[d], 0.1f);
      } else {
        for (int f = 1; f <= 3; ++f) frame(from + dashes[d] * f / 3, 1.0f / 30);
      }
      for (int f = 0; f < 12; ++f) frame(playerX, 1.0f / 30);  // the beat until the next strike
    }
  }
}

// The lowest quality level keeps only the ground layer; from the next level on
// every arena shows its three layers.
TEST_F(ShippedArenas, TheQualityLevelChoosesTheSceneryLayers) {
  const int saved = platform::QualitySettings::GetQualityLevel();
  for (const std::string& name : ArenaTemplate::RegisterAll(engine)) {
    for (int quality : {0, 1, 3}) {
      SCOPED_TRACE(name + " at quality " + std::to_string(quality));
      platform::QualitySettings::SetQualityLevel(quality);
      ArenaScenery& scenery = Build(name);
      std::vector<std::size_t> built;
      for (const SceneryLayer& layer : scenery.layers) built.push_back(layer.pieces.size());
      ASSERT_EQ(built.size(), 3u);
      EXPECT_GT(built[2], 0u) << "the ground is always there";
      EXPECT_EQ(built[0] > 0, quality >= 1);
      EXPECT_EQ(built[1] > 0, quality >= 1);
      playerX = 5000;  // a layer left out stays empty as the fighter walks on
      engine.StepFrames(3);
      for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(scenery.layers[i].pieces.size(), built[i]);
      playerX = 0;
    }
  }
  platform::QualitySettings::SetQualityLevel(saved);
}

TEST(ArenaArt, MalformedArtIsRefusedWithTheReason) {
  const std::string piece = R"({"picture": "p", "size": [100, 50]})";
  auto arena = [&](const std::string& layer) {
    return R"({"name": "a", "layers": [)" + layer + "]}";
  };
  auto layer = [&](const std::string& extra) {
    return R"({"name": "l", "segmentLength": 100, "firstX": [0, 0], "gap": [100, 100], "y": [0, 0], "z": [0, 0],)"
           R"( "rotationOffset": [[0, 0], [0, 0], [0, 0]], "pieces": [)" + piece + "]" + extra + "}";
  };
  std::string error;
  ASSERT_TRUE(ArenaArt::FromText(arena(layer("")), &error)) << error;
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {R"({"layers": []})", "name"},
      {R"({"name": "a", "layers": []})", "layers"},
      {arena(layer(R"(, "segmentLength": 0)")), "segmentLength"},
      {arena(layer(R"(, "gap": [200, 100])")), "gap"},
      {arena(layer(R"(, "y": [1])")), "y"},
      {arena(layer(R"(, "rotationOffset": [[0, 0]])")), "rotationOffset"},
      {arena(layer(R"(, "pieces": [])")), "no pieces"},
      {arena(layer(R"(, "minQuality": 4)")), "minQuality"},
      {arena(layer(R"(, "pieces": [{"size": [1, 1]}])")), "picture"},
      {arena(layer(R"(, "pieces": [{"picture": "p", "size": [0, 10]}])")), "size"},
      {"[1, 2]", "not a JSON object"},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_FALSE(ArenaArt::FromText(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

}  // namespace
}  // namespace bb
