// The charger against the real fighter: its strike costs 2 health, none on
// Relax, and it leaves its lane at once either way.

#include <gtest/gtest.h>

#include "combat/charger_enemy.h"
#include "combat/fighter_scene.h"

namespace bb {
namespace {

struct Case {
  Difficulty difficulty;
  int healthAfter;
};

class ChargerAgainstFighter : public ::testing::TestWithParam<Case> {};

TEST_P(ChargerAgainstFighter, StrikesOnceAndLeaves) {
  const Case c = GetParam();
  test::FighterScene scene(c.difficulty);
  platform::GameObject* object = scene.engine.CreateObject("Kappa_fast", scene.field);
  auto* charger = object->AddComponent<ChargerEnemy>();
  charger->startHealth = 1;
  charger->speed = 0;
  charger->body = scene.engine.CreateObject("body", object);
  charger->Spawn(true, 0, 0, BonusType::None, 0, ArmourType::Normal);
  charger->SetX(scene.fighter->x - 20);  // inside its striking distance
  scene.spawner->leftLane.PushBack(*charger);
  const int before = scene.fighter->health;
  ASSERT_EQ(before, 5);

  scene.Frames(2);
  EXPECT_EQ(scene.fighter->health, c.healthAfter);
  EXPECT_EQ(scene.spawner->leftLane.size(), 0u);
  EXPECT_EQ(charger->lane(), nullptr);
  scene.Seconds(1.0);  // no second strike while it fades
  EXPECT_EQ(scene.fighter->health, c.healthAfter);
}

INSTANTIATE_TEST_SUITE_P(ByDifficulty, ChargerAgainstFighter,
                         ::testing::Values(Case{Difficulty::Normal, 3}, Case{Difficulty::Hard, 3},
                                           Case{Difficulty::Relax, 5}),
                         [](const auto& param) {
                           switch (param.param.difficulty) {
                             case Difficulty::Relax: return std::string("Relax");
                             case Difficulty::Hard: return std::string("Hard");
                             default: return std::string("Normal");
                           }
                         });

}  // namespace
}  // namespace bb
