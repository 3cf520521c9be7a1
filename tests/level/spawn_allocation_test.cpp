// Spawning takes every enemy from the pools made at scene start: once the
// scene runs, spawning, walking, returning and clearing allocate nothing.

#include <gtest/gtest.h>

#include <vector>

#include "spawner_scene.h"
#include "support/counting_new.h"

using bb::test::allocations;

namespace bb {
namespace {

using test::Entry;
using test::SpawnerScene;

// A replay's beats: identifiers as long as real GUIDs, both sides, groups,
// a fast Kappa that finds its lane taken and an empty entry left out.
std::vector<RecordedBeatSpawn> Wave() {
  std::vector<RecordedBeatSpawn> beats;
  const char* kinds[] = {"Kappa", "Grolm_armor", "Kappa_strong", "Jumper", "Kappa_fast"};
  for (int beat = 0; beat < 12; ++beat) {
    RecordedBeatSpawn record;
    record.time = 0.1f * static_cast<float>(beat);
    for (int i = 0; i < 3; ++i) {
      SpawnInfo info = Entry(kinds[(beat + i) % 5], (beat + i) % 2 == 0, 2, 3);
      info.replayID = "0123abcd-0123-4567-89ab-0123456789ab";
      info.replayID[0] = static_cast<char>('a' + beat % 6);
      record.beat.enemies.push_back(info);
    }
    beats.push_back(record);
  }
  return beats;
}

TEST(SpawnAllocation, SpawningFromThePoolsWalkingAndClearingAllocateNothing) {
  SpawnerScene scene;
  scene.replaySpawns = Wave();
  scene.manager->replayMode = true;
  EnemySpawner& spawner = scene.Start({{"Kappa", 12}, {"Kappa_fast", 4}, {"Grolm", 12}, {"Jumper", 8}});
  // The recorded beats come one a frame once their time has passed.
  scene.songTime = 10;

  const long before = allocations;
  for (int frame = 0; frame < 12; ++frame) scene.engine.StepWithDelta(1.0 / 30);
  const std::size_t spawned = spawner.leftLane.size() + spawner.rightLane.size();
  for (int frame = 0; frame < 30; ++frame) scene.engine.StepWithDelta(1.0 / 30);
  spawner.RetreatAll();
  for (const RecordedBeatSpawn& record : scene.replaySpawns) spawner.SpawnBatch(record.beat.enemies);
  while (LaneEnemy* head = spawner.leftLane.PopHead()) spawner.ReturnToPool(*head);
  spawner.ClearAll();
  const long during = allocations - before;

  EXPECT_EQ(during, 0);
  EXPECT_GT(spawned, 20u);
  EXPECT_EQ(spawner.playIndex, 12);
  EXPECT_EQ(spawner.PoolSize("Kappa"), 12u);
  EXPECT_EQ(spawner.PoolSize("Grolm"), 12u);
}

}  // namespace
}  // namespace bb
