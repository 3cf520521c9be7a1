// A real enemy in the spawner's lane: it walks in, strikes the fighter once,
// bounces back untouched by the lane walk, and retreats when the lanes clear.

#include <gtest/gtest.h>

#include "combat_scene.h"
#include "level/enemy_spawner.h"

namespace bb {
namespace {

TEST(EnemyInLane, WalksInStrikesOnceBouncesBackAndRetreats) {
  test::CombatScene scene;
  scene.engine.RegisterTemplate("Kappa", [&scene](platform::Engine&, platform::GameObject* parent) {
    Enemy& enemy = scene.MakeEnemy("Kappa", 2);
    enemy.gameObject().SetParent(parent);
    enemy.speed = 300;
    return &enemy.gameObject();
  });
  platform::GameObject* object = scene.engine.CreateObject("EnemySpawner");
  auto* spawner = object->AddComponent<EnemySpawner>();
  spawner->fieldRoot = scene.field;
  spawner->poolSpecs = {{"Kappa", "Kappa", 1}};
  scene.Frames(1);

  SpawnInfo info;
  info.prefabPath = "Kappa_strong";
  info.isLeft = true;
  spawner->SpawnBatch({info});
  ASSERT_EQ(spawner->leftLane.size(), 1u);
  auto* enemy = static_cast<Enemy*>(spawner->leftLane.head());
  EXPECT_EQ(enemy->armour, ArmourType::Armored);
  EXPECT_NEAR(enemy->x(), -500, 1e-3);

  int frames = 0;
  while (scene.playerHits.empty() && frames++ < 200) scene.Frames(1);
  ASSERT_EQ(scene.playerHits.size(), 1u);
  ASSERT_TRUE(enemy->IsSliding());
  const float struckAt = enemy->slideStart.x;
  EXPECT_GT(struckAt, -25);
  // The bounce of the base reach runs over 0.3 s; the walk leaves it alone meanwhile.
  while (enemy->IsSliding() && frames++ < 200) scene.Frames(1);
  EXPECT_NEAR(enemy->x(), struckAt - 100, 1e-3);
  EXPECT_EQ(scene.playerHits.size(), 1u);
  scene.Frames(1);
  EXPECT_GT(enemy->x(), struckAt - 100) << "then it walks in again";

  spawner->RetreatAll();
  EXPECT_TRUE(spawner->leftLane.empty());
  scene.Seconds(0.4);
  EXPECT_FALSE(enemy->gameObject().activeSelf());
  EXPECT_LT(enemy->x(), -500) << "off the field";
  EXPECT_EQ(spawner->PoolSize("Kappa"), 1u);
}

}  // namespace
}  // namespace bb
