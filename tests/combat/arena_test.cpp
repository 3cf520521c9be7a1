// The arena: its creation, and scenery layers that build, recycle a piece per
// segment crossed and rebuild, always holding three pieces around the fighter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/arena_loader.h"
#include "combat/arena_scenery.h"
#include "stand_ins.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "play/level_manager.h"

namespace bb {
namespace {

constexpr float kSegment = 1000;

struct ArenaScene {
  platform::Engine engine;
  // Members initialise in declaration order: the engine must exist before the fighter, and the
  // fighter before the two references bound to its fields.
  test::StandInFighter* fighter = engine.CreateObject("Fighter")->AddComponent<test::StandInFighter>();
  float& playerX = fighter->x;
  // The arenas handed to the fighter.
  const std::vector<ArenaScenery*>& created = fighter->arenas;

  ArenaScene() {
    playerX = 0;
    for (const char* piece : {"Rock", "Tree"}) {
      // The lambda captures its own copy of the name, because it is called after the loop has
      // ended.
      const std::string name = piece;
      engine.RegisterTemplate(name, [name](platform::Engine& e, platform::GameObject* parent) {
        return e.CreateObject(name + " (Clone)", parent);
      });
    }
    engine.RegisterTemplate("Glow", [](platform::Engine& e, platform::GameObject* parent) {
      return e.CreateObject("Glow", parent);
    });
    engine.RegisterTemplate("Forest", [](platform::Engine& e, platform::GameObject* parent) {
      platform::GameObject* arena = e.CreateObject("Forest", parent);
      auto* scenery = arena->AddComponent<ArenaScenery>();
      SceneryLayer layer;
      layer.segmentLength = kSegment;
      // Equal minimum and maximum leave no spread in the spacing. The y range does have one, so
      // tests check heights only against its limits.
      layer.gap = {kSegment, kSegment};
      layer.y = {-5, 5};
      // Two kinds are the fewest that let a new piece differ from the one beside it.
      layer.templates = {"Rock", "Tree"};
      scenery->layers.push_back(layer);
      scenery->lighting.fogDensity = 0.02f;
      scenery->cameraEffectTemplate = "Glow";
      return arena;
    });
  }

  ArenaScenery& MakeArena() {
    platform::GameObject* object = engine.Instantiate("Forest");
    engine.StepWithDelta(0);  // its Start builds the layers
    return *object->GetComponent<ArenaScenery>();
  }

  // The fighter jumps to `x` within one frame, so the layer sees no position in between.
  void StandAt(float x) {
    playerX = x;
    engine.StepWithDelta(1.0 / 30.0);
  }
};

// Returns a sorted copy, because the layer keeps its pieces in the order they were added, not from
// left to right.
std::vector<float> PieceXs(const SceneryLayer& layer) {
  std::vector<float> xs;
  for (const platform::GameObject* piece : layer.pieces) xs.push_back(piece->transform().localPosition.x);
  std::sort(xs.begin(), xs.end());
  return xs;
}

// Three pieces, neighbours of different kinds, the fighter between the outer ones.
void ExpectLayerAround(const SceneryLayer& layer, const platform::GameObject& arena, float x) {
  ASSERT_EQ(layer.pieces.size(), 3u) << "at " << x;
  // Forest has a single layer, so the arena's children are exactly that layer's pieces. A recycled
  // piece left in the tree would make this four.
  EXPECT_EQ(arena.children().size(), 3u) << "at " << x;
  std::vector<const platform::GameObject*> sorted(layer.pieces.begin(), layer.pieces.end());
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
    return a->transform().localPosition.x < b->transform().localPosition.x;
  });
  // Both comparisons are strict: a fighter standing exactly on an outer piece fails.
  EXPECT_LT(sorted.front()->transform().localPosition.x, x);
  EXPECT_GT(sorted.back()->transform().localPosition.x, x);
}

// The piece added last never repeats the kind of the edge piece it was put beside.
void ExpectNewPieceDiffers(const SceneryLayer& layer) {
  // Relies on the layer appending new pieces at the back. With pieces at 0 and 1000 and a new one
  // at 2000, the nearest is the one at 1000, and that is the kind it must not repeat.
  const platform::GameObject* added = layer.pieces.back();
  const platform::GameObject* nearest = nullptr;
  for (const platform::GameObject* piece : layer.pieces) {
    if (piece == added) continue;
    const float gap = std::abs(piece->transform().localPosition.x - added->transform().localPosition.x);
    if (!nearest || gap < std::abs(nearest->transform().localPosition.x - added->transform().localPosition.x)) {
      nearest = piece;
    }
  }
  ASSERT_NE(nearest, nullptr);
  EXPECT_NE(ArenaScenery::TemplateNameOf(*added), ArenaScenery::TemplateNameOf(*nearest));
}

TEST(ArenaScenery, BuildsThreePiecesAroundTheFirst) {
  ArenaScene scene;
  ArenaScenery& arena = scene.MakeArena();
  const SceneryLayer& layer = arena.layers[0];
  EXPECT_EQ(PieceXs(layer), (std::vector<float>{-kSegment, 0, kSegment}));
  ExpectLayerAround(layer, arena.gameObject(), 0);
  for (const platform::GameObject* piece : layer.pieces) {
    EXPECT_GE(piece->transform().localPosition.y, -5);
    EXPECT_LE(piece->transform().localPosition.y, 5);
  }
  EXPECT_EQ(ArenaScenery::currentLighting.fogDensity, 0.02f);
}

TEST(ArenaScenery, NothingIsRecycledNearTheOrigin) {
  ArenaScene scene;
  ArenaScenery& arena = scene.MakeArena();
  // A copy of the pointers, so the comparison below also notices a piece replaced by another at
  // the same place.
  const std::vector<platform::GameObject*> before = arena.layers[0].pieces;
  for (float x : {0.0f, 99.0f, 100.0f, -100.0f, 50.0f, -1.0f, 100.0f}) scene.StandAt(x);
  EXPECT_EQ(arena.layers[0].pieces, before);
}

TEST(ArenaScenery, ALayerFollowsTheFighterFarBothWays) {
  ArenaScene scene;
  ArenaScenery& arena = scene.MakeArena();
  const SceneryLayer& layer = arena.layers[0];
  // 50 units a frame, or 20 frames a segment, so no step crosses more than one edge. Counting
  // changes of the last piece therefore misses none.
  const float step = kSegment * 0.05f;
  std::vector<float> path;
  for (float x = 0; x <= 12 * kSegment; x += step) path.push_back(x);
  for (float x = 12 * kSegment; x >= -12 * kSegment; x -= step) path.push_back(x);
  for (float x = -12 * kSegment; x <= 3 * kSegment; x += step) path.push_back(x);
  int added = 0;
  for (float x : path) {
    // Taken before the step, since a different last piece afterwards is the sign that one was
    // recycled.
    const platform::GameObject* last = layer.pieces.back();
    scene.StandAt(x);
    ExpectLayerAround(layer, arena.gameObject(), x);
    if (layer.pieces.back() != last) {
      ++added;
      ExpectNewPieceDiffers(layer);
    }
    // A failed assertion inside the helpers returns only from them. Stopping here avoids repeating
    // the failure over the rest of a path of more than a thousand positions.
    if (::testing::Test::HasFailure()) return;
  }
  // 12 segments out, 24 back across the start to the far left, then 15 to reach 3: 51 pieces.
  EXPECT_EQ(added, 12 + 24 + 15);
  // Back at about 3 segments: one piece per segment crossed on the way.
  EXPECT_EQ(PieceXs(layer), (std::vector<float>{2 * kSegment, 3 * kSegment, 4 * kSegment}));

  // Rebuilding takes effect without a frame and starts again at the origin, although the fighter
  // still stands near 3000.
  arena.Rebuild();
  EXPECT_EQ(PieceXs(layer), (std::vector<float>{-kSegment, 0, kSegment}));
}

// A frame that carries the fighter over an edge without stopping near it
// still moves the layer on, one piece per edge crossed.
TEST(ArenaScenery, ALongStepOverEdgesRecyclesForEachEdge) {
  ArenaScene scene;
  ArenaScenery& arena = scene.MakeArena();
  const SceneryLayer& layer = arena.layers[0];
  scene.StandAt(0.5f * kSegment);
  scene.StandAt(1.5f * kSegment);
  EXPECT_EQ(PieceXs(layer), (std::vector<float>{0, kSegment, 2 * kSegment}));
  // From 1500 to 3500 two edges are crossed, at 2000 and 3000, so the pieces move from 0..2000 to
  // 2000..4000 in one frame.
  scene.StandAt(3.5f * kSegment);
  EXPECT_EQ(PieceXs(layer), (std::vector<float>{2 * kSegment, 3 * kSegment, 4 * kSegment}));
  // Shifts the layer by four segments in one frame, more than the three pieces it holds, so some
  // pieces added on the way are recycled again at once.
  scene.StandAt(-1.5f * kSegment);
  EXPECT_EQ(PieceXs(layer), (std::vector<float>{-2 * kSegment, -kSegment, 0}));
  ExpectLayerAround(layer, arena.gameObject(), -1.5f * kSegment);
}

TEST(ArenaLoader, CreatesTheLevelsArenaAndHandsItToTheFighter) {
  ArenaScene scene;
  auto* manager = scene.engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
  // Set before the first step, in which the loader reads the name and creates the arena.
  manager->arenaName = "Forest";
  scene.engine.CreateObject("MainCamera")->AddComponent<platform::Camera>();
  auto* loader = scene.engine.CreateObject("ArenaLoader")->AddComponent<ArenaLoader>();
  scene.engine.StepWithDelta(0);
  ASSERT_NE(loader->arenaObject, nullptr);
  EXPECT_EQ(loader->arenaObject->WorldPosition(), (platform::Vec3{0, 15, 53}));
  ASSERT_FALSE(scene.created.empty());
  EXPECT_EQ(scene.created.back(), loader->arena);
  scene.engine.StepWithDelta(0);  // the arena's own start
  const platform::GameObject* camera = scene.engine.Find("MainCamera");
  // The effect named in the Forest template hangs under the main camera, though this test leaves
  // the loader's `attachCameraEffect` alone.
  ASSERT_EQ(camera->children().size(), 1u);
  EXPECT_EQ(camera->children()[0]->name(), "Glow");
}

TEST(ArenaLoader, AFixedArenaComesAPhysicsStepLaterWithItsCameraEffects) {
  ArenaScene scene;
  platform::GameObject* cameras = scene.engine.CreateObject("Cameras");
  platform::GameObject* near = scene.engine.CreateObject("near", cameras);
  near->AddComponent<platform::Camera>();
  // A sibling without a camera component, to show that effects go to cameras and not to everything
  // under "Cameras".
  scene.engine.CreateObject("notACamera", cameras);
  auto* loader = scene.engine.CreateObject("ArenaLoader")->AddComponent<ArenaLoader>();
  loader->fixedTemplate = "Forest";
  loader->attachCameraEffect = true;
  // A zero-length frame advances no physics time, so the arena is not there yet. The 0.05 seconds
  // below are enough for the step it waits for.
  scene.engine.StepWithDelta(0);
  EXPECT_EQ(loader->arenaObject, nullptr);
  scene.engine.StepWithDelta(0.05);
  ASSERT_NE(loader->arenaObject, nullptr);
  EXPECT_EQ(scene.created.size(), 1u);
  EXPECT_EQ(near->children().size(), 1u);
  EXPECT_TRUE(scene.engine.Find("notACamera")->children().empty());
}

TEST(ArenaLoader, AnUnknownArenaIsLoggedAndTheFightGoesOn) {
  ArenaScene scene;
  auto* manager = scene.engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
  manager->arenaName = "Nowhere";
  // Capturing starts before the frame in which the loader looks for the template, or the message
  // would be missed.
  platform::LogCapture log;
  auto* loader = scene.engine.CreateObject("ArenaLoader")->AddComponent<ArenaLoader>();
  scene.engine.StepWithDelta(0);
  EXPECT_TRUE(log.Contains("No template named Nowhere"));
  EXPECT_EQ(loader->arena, nullptr);
  // The fighter is handed nothing at all, not a null arena.
  EXPECT_EQ(scene.created.size(), 0u);
}

}  // namespace
}  // namespace bb
