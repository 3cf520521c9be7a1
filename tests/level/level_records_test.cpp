// The level documents in their stored form, read into the game's own records
// and written back byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "platform/xml_record.h"
#include "support/xml_fixtures.h"

namespace bb {
namespace {

// A member left out of a record's list would be neither read nor written.
static_assert(platform::ListsEveryMember<LevelEnemySet>() && platform::ListsEveryMember<IntensityLevel>() &&
              platform::ListsEveryMember<EnemyChunk>() && platform::ListsEveryMember<BeatSpawnInfo>() &&
              platform::ListsEveryMember<SpawnInfo>() && platform::ListsEveryMember<LevelChunkSet>());

SpawnInfo Spawn(std::string path, bool left, float front, float back, BonusType bonus, int amount) {
  return {std::move(path), left, front, back, bonus, amount, ""};
}

TEST(LevelRecords, EnemyAndChunkSetsReadAndWriteBack) {
  LevelEnemySet enemies;
  IntensityLevel calm{false, 0, 0.1f, 0, {}};
  calm.enemyChunkList.push_back(EnemyChunk{{
      BeatSpawnInfo{{Spawn("Enemies/Kappa", true, 0.5f, 1.25f, BonusType::None, 0),
                     Spawn("Enemies/Heavy/Grolm_strong", false, 0, 2, BonusType::WeaponScythe, 3)}},
      BeatSpawnInfo{},
  }});
  enemies.intesityLevelList = {calm, IntensityLevel{true, 0.1f, 0.35f, 2, {}}};
  test::ExpectReadsAndWritesBack("enemy_set.xml", enemies);
  test::ExpectReadsAndWritesBack("chunk_set.xml", LevelChunkSet{{0, 0, 0, 0, 2, 1, 2, 0, 0}});
}

}  // namespace
}  // namespace bb
