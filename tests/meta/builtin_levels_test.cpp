/*
 * Loads the built-in level list once and holds it, with the enemy and chunk sets its entries name,
 * to rules about content and difficulty. The helpers walk a set from level to chunk to beat to
 * spawn and boil it down to the kinds and bonuses it holds and to the blows it asks of the
 * fighter. The first test compares these figures level by level in list order, so moving an entry
 * in the list can break it. The others check the chain of unlocks, the separate custom track and
 * the errors for malformed JSON.
 */
#include "meta/builtin_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "audio/synth/song_script.h"
#include "level/enemy_kind.h"
#include "play/main_action_config.h"
#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "level/level_resource.h"
#include "platform/files.h"
#include "platform/xml_record.h"

namespace bb {
namespace {

namespace fs = std::filesystem;

constexpr int kSyncBeats = 6;  // spawning starts after six on-beat strikes

// The list is loaded on the first call and shared from then on, so a failed load is reported in
// whichever test asks first.
const BuiltinLevelList& List() {
  static const BuiltinLevelList list = [] {
    auto loaded = BuiltinLevelList::Load();
    EXPECT_TRUE(loaded.has_value());
    // After a failed load the tests get an empty list and stop at their own size checks instead of
    // reading a missing value.
    return loaded.value_or(BuiltinLevelList{});
  }();
  return list;
}

// A set read back and written again gives the committed bytes: the files are
// in exactly the form the game writes.
template <class T>
void ExpectWrittenForm(const std::string& fileName, const T& record) {
  const auto path = platform::Resources::FindText(LevelResourceName(fileName));
  // A failed ASSERT leaves only this helper; the calling test goes on with its next check.
  ASSERT_TRUE(path) << fileName;
  const std::string written = platform::WriteXml(record);
  const std::string committed = *platform::Files::ReadText(*path);
  if (written == committed) return;
  // Name the first line that differs rather than print two whole sets.
  size_t at = 0;
  while (at < written.size() && at < committed.size() && written[at] == committed[at]) ++at;
  const size_t line = static_cast<size_t>(std::count(committed.begin(), committed.begin() + static_cast<long>(at), '\n')) + 1;
  const size_t from = committed.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t begin = from == std::string::npos ? 0 : from + 1;
  ADD_FAILURE() << fileName << ":" << line << " is not in the written form: '"
                << committed.substr(begin, committed.find('\n', begin) - begin) << "'";
}

std::set<int> Difficulties(const LevelEnemySet& set) {
  std::set<int> out;
  for (const IntensityLevel& level : set.intesityLevelList) {
    // A level without chunks offers nothing to spawn, so its difficulty does not count as covered;
    // levels that share a difficulty count once.
    if (!level.enemyChunkList.empty()) out.insert(level.difficulty);
  }
  return out;
}

bool HasKind(const IntensityLevel& level, std::string_view key) {
  for (const EnemyChunk& chunk : level.enemyChunkList)
    for (const BeatSpawnInfo& beat : chunk.spawnList)
      for (const SpawnInfo& spawn : beat.enemies)
        if (KindKey(spawn.prefabPath) == key) return true;
  return false;
}

struct SetFacts {
  std::set<std::string> kinds;
  std::set<BonusType> bonuses;
};

SetFacts Facts(const LevelEnemySet& set) {
  SetFacts facts;
  for (const IntensityLevel& level : set.intesityLevelList)
    for (const EnemyChunk& chunk : level.enemyChunkList)
      for (const BeatSpawnInfo& beat : chunk.spawnList)
        for (const SpawnInfo& spawn : beat.enemies) {
          // The key is stored as a string of its own, so the facts do not depend on the set they
          // were gathered from.
          facts.kinds.insert(std::string(KindKey(spawn.prefabPath)));
          facts.bonuses.insert(spawn.bonusType);
        }
  return facts;
}

// Blows an enemy asks of the fighter: its pool's start health, one more for the
// charge a shield wants. A chunk of Grolms asks more than one of Kappas.
double Work(const SpawnInfo& spawn) {
  // Read once for the whole run. If it cannot be read, every enemy counts 0 blows, and the strict
  // comparisons further down fail because 0 is not greater than 0.
  static const std::optional<MainActionConfig> config = MainActionConfig::Load();
  const auto kind = FindEnemyKind(spawn.prefabPath);
  if (!config || !kind) return 0;
  for (const EnemyPoolConfig& pool : config->pools) {
    // A shielded kind from a pool with start health 3 counts as 4, any other kind from that pool
    // as 3.
    if (pool.key == kind->pool) return pool.startHealth + (kind->armour == ArmourType::Shielded ? 1 : 0);
  }
  return 0;
}

double MeanWorkPerChunk(const IntensityLevel& level) {
  // Keeps the division below from dividing by zero; a level without chunks asks for nothing.
  if (level.enemyChunkList.empty()) return 0;
  double sum = 0;
  for (const EnemyChunk& chunk : level.enemyChunkList)
    for (const BeatSpawnInfo& beat : chunk.spawnList)
      for (const SpawnInfo& spawn : beat.enemies) sum += Work(spawn);
  return sum / static_cast<double>(level.enemyChunkList.size());
}

// Mean blows a run asks for: each sequence entry's chunks averaged.
double WorkPerRun(const LevelEnemySet& set, const LevelChunkSet& chunks) {
  double total = 0;
  // A difficulty named twice in the sequence counts twice. With means of 4 for difficulty 0 and 9
  // for difficulty 2, the sequence 0, 0, 2 gives 4 + 4 + 9 = 17.
  for (int d : chunks.difficultySequence) {
    for (const IntensityLevel& level : set.intesityLevelList) {
      if (level.difficulty == d) total += MeanWorkPerChunk(level);
    }
  }
  return total;
}

// Difficulties 0 to 4 of a set ask for more blows step by step.
void ExpectBusierWithDifficulty(const LevelEnemySet& set) {
  std::map<int, double> busy;
  for (const IntensityLevel& level : set.intesityLevelList) busy[level.difficulty] = MeanWorkPerChunk(level);
  // Neighbours may be equal, but the check after the loop wants a real rise from 0 to 4. A
  // difficulty the set lacks reads as 0 from the map, so a gap after a busy one fails here.
  for (int d = 1; d <= 4; ++d) EXPECT_GE(busy[d], busy[d - 1]) << "difficulty " << d;
  EXPECT_GT(busy[4], busy[0]);
}

TEST(BuiltinLevels, ContentCoversEveryKindAndBonusAndGrowsHarder) {
  const auto& levels = List().levels;
  ASSERT_GE(levels.size(), 5u);
  std::set<std::string> kinds;
  std::set<BonusType> bonuses;
  double previous = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    const BuiltinLevel& entry = levels[i];
    SCOPED_TRACE(entry.name);
    const auto normal = LevelEnemySet::Load(entry.enemySetFile);
    const auto hard = LevelEnemySet::Load(entry.enemySetFileHard);
    const auto chunks = LevelChunkSet::Load(entry.chunkSetFile);
    ASSERT_TRUE(normal && hard && chunks);
    for (const LevelEnemySet* set : {&*normal, &*hard}) {
      const SetFacts facts = Facts(*set);
      kinds.insert(facts.kinds.begin(), facts.kinds.end());
      bonuses.insert(facts.bonuses.begin(), facts.bonuses.end());
      for (const std::string& key : facts.kinds) EXPECT_TRUE(FindEnemyKind(key)) << key;
      ExpectBusierWithDifficulty(*set);
      const bool jumpersAndChargers = facts.kinds.contains("Jumper") && facts.kinds.contains("Kappa_fast");
      // Equality works both ways: the first level must not hold both kinds together, and each
      // later one must, in its normal and its hard set alike.
      EXPECT_EQ(jumpersAndChargers, i >= 1);
      EXPECT_EQ(facts.kinds.contains("Miniboss"), i >= 3);

      // At most one miniboss a run: only one sequence entry can bring one.
      int bossEntries = 0;
      for (int d : chunks->difficultySequence) {
        for (const IntensityLevel& level : set->intesityLevelList) {
          if (level.difficulty == d && HasKind(level, "Miniboss")) ++bossEntries;
        }
      }
      EXPECT_EQ(bossEntries, i >= 3 ? 1 : 0);
    }
    const double run = WorkPerRun(*normal, *chunks);
    // Starting from 0, this also demands that the first level asks for something. The hard set is
    // measured against the normal set of its own level and is not carried on to the next.
    EXPECT_GT(run, previous) << "a level should ask for more than the one before";
    EXPECT_GT(WorkPerRun(*hard, *chunks), run);
    previous = run;
  }
  // Kinds and bonuses were gathered over both sets of every level, so one appearance anywhere is
  // enough.
  for (std::string_view key : {"Kappa", "Kappa_armor", "Kappa_strong", "Kappa_fast", "Grolm", "Grolm_armor",
                               "Grolm_strong", "Jumper", "Miniboss"}) {
    EXPECT_TRUE(kinds.contains(std::string(key))) << key;
  }
  for (BonusType bonus : {BonusType::ReachZone, BonusType::Health, BonusType::Force, BonusType::WeaponSword,
                          BonusType::WeaponDisc, BonusType::WeaponScythe}) {
    EXPECT_TRUE(bonuses.contains(bonus)) << static_cast<int>(bonus);
  }
}

TEST(BuiltinLevels, ListChainsUnlocksAndNamesTheCustomTrack) {
  const auto& levels = List().levels;
  ASSERT_FALSE(levels.empty());
  std::set<std::string> boards;
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_TRUE(boards.insert(levels[i].leaderboardName).second) << "duplicate " << levels[i].leaderboardName;
    // Each entry names the leaderboard of the one after it, and the last names none; reordering
    // the list means rewriting these keys.
    EXPECT_EQ(levels[i].nextLevelKey, i + 1 < levels.size() ? levels[i + 1].leaderboardName : "");
    if (i > 0) {
      EXPECT_GT(levels[i].requiredLevel, levels[i - 1].requiredLevel);
    }
    EXPECT_GE(levels[i].bpm, 90.0f);
    EXPECT_LE(levels[i].bpm, 160.0f);
  }
  // Compares addresses: Find points into the shared list rather than at a copy.
  EXPECT_EQ(List().Find("neon_alley"), &levels[2]);
  EXPECT_EQ(List().Find("nowhere"), nullptr);

  const BuiltinLevel& custom = List().customTrack;
  EXPECT_EQ(custom.name, "Default Custom Track 130bpm");
  for (const std::string& file : {custom.enemySetFile, custom.enemySetFileHard}) {
    const auto set = LevelEnemySet::Load(file);
    ASSERT_TRUE(set) << file;
    ExpectWrittenForm(file, *set);
    EXPECT_GE(Difficulties(*set).size(), 5u);
    ExpectBusierWithDifficulty(*set);
  }
}

TEST(BuiltinLevels, MalformedListGivesNothing) {
  std::string error;
  EXPECT_FALSE(BuiltinLevelList::FromText(R"({"levels": [{"bpm": "fast"}]})", &error));
  // The message has to lead to the bad value by its index and field.
  EXPECT_NE(error.find("levels[0].bpm"), std::string::npos) << error;
  EXPECT_FALSE(BuiltinLevelList::FromText("[1, 2]"));
}

}  // namespace
}  // namespace bb
