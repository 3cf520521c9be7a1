#include "meta/builtin_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "audio/synth/song_script.h"
#include "level/enemy_kind.h"
#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "level/level_resource.h"
#include "platform/files.h"
#include "platform/xml_record.h"

namespace bb {
namespace {

namespace fs = std::filesystem;

constexpr int kSyncBeats = 6;  // spawning starts after six on-beat strikes

const BuiltinLevelList& List() {
  static const BuiltinLevelList list = [] {
    auto loaded = BuiltinLevelList::Load();
    EXPECT_TRUE(loaded.has_value());
    return loaded.value_or(BuiltinLevelList{});
  }();
  return list;
}

// A set read back and written again gives the committed bytes: the files are
// in exactly the form the game writes.
template <class T>
void ExpectWrittenForm(const std::string& fileName, const T& record) {
  const auto path = platform::Resources::FindText(LevelResourceName(fileName));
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
          facts.kinds.insert(std::string(KindKey(spawn.prefabPath)));
          facts.bonuses.insert(spawn.bonusType);
        }
  return facts;
}

double MeanEnemiesPerChunk(const IntensityLevel& level) {
  if (level.enemyChunkList.empty()) return 0;
  double sum = 0;
  for (const EnemyChunk& chunk : level.enemyChunkList)
    for (const BeatSpawnInfo& beat : chunk.spawnList) sum += static_cast<double>(beat.enemies.size());
  return sum / static_cast<double>(level.enemyChunkList.size());
}

// Mean enemies a run meets: each sequence entry's chunks averaged.
double EnemiesPerRun(const LevelEnemySet& set, const LevelChunkSet& chunks) {
  double total = 0;
  for (int d : chunks.difficultySequence) {
    for (const IntensityLevel& level : set.intesityLevelList) {
      if (level.difficulty == d) total += MeanEnemiesPerChunk(level);
    }
  }
  return total;
}

// Difficulties 0 to 4 of a set grow busier step by step.
void ExpectBusierWithDifficulty(const LevelEnemySet& set) {
  std::map<int, double> busy;
  for (const IntensityLevel& level : set.intesityLevelList) busy[level.difficulty] = MeanEnemiesPerChunk(level);
  for (int d = 1; d <= 4; ++d) EXPECT_GE(busy[d], busy[d - 1]) << "difficulty " << d;
  EXPECT_GT(busy[4], busy[0]);
}

TEST(BuiltinLevels, EveryLevelLoadsWithTheGamesReaders) {
  ASSERT_GE(List().levels.size(), 5u);
  for (const BuiltinLevel& entry : List().levels) {
    SCOPED_TRACE(entry.name);
    const auto normal = LevelEnemySet::Load(entry.enemySetFile);
    const auto hard = LevelEnemySet::Load(entry.enemySetFileHard);
    const auto chunks = LevelChunkSet::Load(entry.chunkSetFile);
    ASSERT_TRUE(normal && hard && chunks);
    ExpectWrittenForm(entry.enemySetFile, *normal);
    ExpectWrittenForm(entry.enemySetFileHard, *hard);
    ExpectWrittenForm(entry.chunkSetFile, *chunks);

    for (const LevelEnemySet* set : {&*normal, &*hard}) {
      const std::set<int> difficulties = Difficulties(*set);
      EXPECT_GE(difficulties.size(), 5u);
      for (int d : chunks->difficultySequence) EXPECT_TRUE(difficulties.contains(d)) << "difficulty " << d;
      for (const IntensityLevel& level : set->intesityLevelList) {
        // Ordinary levels offer a choice of chunks; a miniboss level is a one-off.
        if (!HasKind(level, "Miniboss")) {
          EXPECT_GE(level.enemyChunkList.size(), 3u);
        }
      }
    }

    // The song is the level's own and plays at the declared tempo; the
    // sequence lasts from the end of the sync strikes to the song's end.
    const auto song = synth::SongScript::Load(platform::Paths::ResourcesFolder() / "songs" / (entry.song + ".song")).song;
    ASSERT_TRUE(song);
    EXPECT_DOUBLE_EQ(song->Bpm(), entry.bpm);
    int sequenceBeats = 0;
    int lastChunkBeats = 0;
    for (int d : chunks->difficultySequence) {
      for (const IntensityLevel& level : normal->intesityLevelList) {
        if (level.difficulty != d) continue;
        lastChunkBeats = static_cast<int>(level.enemyChunkList.front().spawnList.size());
        sequenceBeats += lastChunkBeats;
      }
    }
    EXPECT_GE(sequenceBeats, song->lengthBeats - kSyncBeats);
    EXPECT_LT(sequenceBeats - lastChunkBeats, song->lengthBeats - kSyncBeats) << "more chunks than the song holds";

    EXPECT_TRUE(fs::is_regular_file(platform::Paths::ResourcesFolder() / "arenas" / (entry.arenaName + ".json")));
    EXPECT_GT(entry.expReward, 0);
  }
}

TEST(BuiltinLevels, SequenceRisesAndFallsWithTheSong) {
  for (const BuiltinLevel& entry : List().levels) {
    SCOPED_TRACE(entry.name);
    const auto chunks = LevelChunkSet::Load(entry.chunkSetFile);
    ASSERT_TRUE(chunks);
    const std::vector<int>& seq = chunks->difficultySequence;
    ASSERT_FALSE(seq.empty());
    const int peak = *std::max_element(seq.begin(), seq.end());
    EXPECT_EQ(seq.front(), 0);  // the intro is quiet
    EXPECT_EQ(seq.back(), 0);   // and so is the outro
    EXPECT_GE(peak, 4);
    // A quiet stretch (the break) between two peaks.
    const auto firstPeak = std::find_if(seq.begin(), seq.end(), [](int d) { return d >= 4; });
    const auto lull = std::find_if(firstPeak, seq.end(), [](int d) { return d <= 1; });
    EXPECT_NE(std::find_if(lull, seq.end(), [](int d) { return d >= 4; }), seq.end());
  }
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
    const double run = EnemiesPerRun(*normal, *chunks);
    EXPECT_GT(run, previous) << "a level should bring more enemies than the one before";
    EXPECT_GT(EnemiesPerRun(*hard, *chunks), run);
    previous = run;
  }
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
    EXPECT_EQ(levels[i].nextLevelKey, i + 1 < levels.size() ? levels[i + 1].leaderboardName : "");
    if (i > 0) {
      EXPECT_GT(levels[i].requiredLevel, levels[i - 1].requiredLevel);
    }
    EXPECT_GE(levels[i].bpm, 90.0f);
    EXPECT_LE(levels[i].bpm, 160.0f);
  }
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
  EXPECT_NE(error.find("levels[0].bpm"), std::string::npos) << error;
  EXPECT_FALSE(BuiltinLevelList::FromText("[1, 2]"));
}

}  // namespace
}  // namespace bb
