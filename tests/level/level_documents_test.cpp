/*
 * Checks how level data passes between XML text, the enemy-set and chunk-set records and files,
 * and how single values in it are looked up: a prefab path to a pool and armour, a magnitude to an
 * intensity window. Tests that load by name first create a LevelFolders, which points the
 * resources and data folders at temporary ones for as long as it lives. Tests of the reader alone
 * hand a string to FromText and need no folders. Where log lines matter, the LogCapture is created
 * before the call it watches.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "level/enemy_kind.h"
#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "level/level_resource.h"
#include "level/level_folders.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"

namespace bb {
namespace {

using platform::Files;
using platform::LogCapture;
using test::LevelFolders;

// Leaves the root element open, so a text built on it has to close LevelEnemySet itself. The
// declaration says utf-16 although the string is handed over as plain narrow text; the documents
// below that must load depend on the reader not going by that declaration.
constexpr const char* kEnemySetStart =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<LevelEnemySet xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";

// The cut is at the first dot, not the last: "level3.hard.xml" loses ".hard" as well and becomes
// Rating/level3, the same name "level3.xml" would get. A folder in front of the name is kept.
TEST(LevelResource, NameUpToTheFirstDotUnderRating) {
  EXPECT_EQ(LevelResourceName("default_enemy_set.xml"), "Rating/default_enemy_set");
  EXPECT_EQ(LevelResourceName("level3.hard.xml"), "Rating/level3");
  EXPECT_EQ(LevelResourceName("no_extension"), "Rating/no_extension");
  EXPECT_EQ(LevelResourceName("Tutorial/chunks.xml"), "Rating/Tutorial/chunks");
}

TEST(EnemyKind, KeysPickPoolAndArmour) {
  struct Case {
    const char* prefabPath;
    const char* pool;  // null: spawns nothing
    ArmourType armour;
    bool needsEmptyLane;
  };
  // The text after the last slash is the key. "Enemies/Kappa_armor" gives Kappa_armor, which means
  // pool Kappa with Shielded armour, while "Enemies/" leaves an empty key and finds nothing.
  // Kappa_fast is a pool of its own, not an armour of Kappa, and the one row that needs an empty
  // lane.
  const Case cases[] = {
      {"Kappa", "Kappa", ArmourType::Normal, false},
      {"Enemies/Kappa_armor", "Kappa", ArmourType::Shielded, false},
      {"Kappa_strong", "Kappa", ArmourType::Armored, false},
      {"Prefabs/Enemies/Kappa_fast", "Kappa_fast", ArmourType::Normal, true},
      {"Grolm", "Grolm", ArmourType::Normal, false},
      {"Grolm_armor", "Grolm", ArmourType::Shielded, false},
      {"Prefabs/Enemies/Heavy/Grolm_strong", "Grolm", ArmourType::Armored, false},
      {"Jumper", "Jumper", ArmourType::Normal, false},
      {"Bosses/Miniboss", "Miniboss", ArmourType::Normal, false},
      // Case-sensitive, compared whole, and only the last part counts.
      {"Prefabs/Enemies/Heavy/Grolm_Strong", nullptr, {}, false},
      {"grolm", nullptr, {}, false},
      {"Kappa ", nullptr, {}, false},
      {"Kappa_fast_x", nullptr, {}, false},
      {"Kappa/Enemies", nullptr, {}, false},
      {"Enemies/", nullptr, {}, false},
      {"", nullptr, {}, false},
      {"Mob Level0 Chunk0 PATH (left)", nullptr, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefabPath);
    const auto kind = FindEnemyKind(c.prefabPath);
    // Rows without a pool end here: their armour and lane flag are never compared, and there is no
    // kind to dereference.
    if (!c.pool) {
      EXPECT_FALSE(kind.has_value());
      continue;
    }
    ASSERT_TRUE(kind.has_value());
    EXPECT_EQ(kind->pool, c.pool);
    EXPECT_EQ(kind->armour, c.armour);
    EXPECT_EQ(kind->needsEmptyLane, c.needsEmptyLane);
  }
}

TEST(IntensityLevel, WindowIncludesBothEnds) {
  IntensityLevel quiet;
  quiet.minMag = 0.1f;
  quiet.maxMag = 0.35f;
  IntensityLevel loud;
  loud.minMag = 0.35f;
  loud.maxMag = 0.8f;
  // The bound asked for is the same float literal as the one stored, so the comparison is exact
  // and rounding cannot push it out of either window.
  EXPECT_TRUE(quiet.Contains(0.35f));
  EXPECT_TRUE(loud.Contains(0.35f));  // the shared bound matches both
  EXPECT_TRUE(quiet.Contains(0.1f));
  EXPECT_FALSE(quiet.Contains(0.0999f));
  EXPECT_FALSE(quiet.Contains(0.3501f));
  EXPECT_TRUE(IntensityLevel{}.Contains(0.0f));  // the sample's 0..0 window
}

TEST(IntensityLevel, RandomChunkDrawsEveryChunkOfItsOwn) {
  IntensityLevel level;
  level.enemyChunkList.resize(3);
  // The fixed seed makes the draws the same on each run. With even odds, 200 draws would miss one
  // of three chunks with a chance of about 3 * (2/3)^200, so a chunk not seen points to the choice
  // and not to bad luck.
  platform::Random random(42);
  std::set<const EnemyChunk*> seen;
  for (int i = 0; i < 200; ++i) {
    EnemyChunk* chunk = level.RandomChunk(random);
    ASSERT_NE(chunk, nullptr);
    // The pointer must lie inside the level's own list, not point to a copy. Such pointers last
    // only until the list is resized.
    ASSERT_GE(chunk, level.enemyChunkList.data());
    ASSERT_LT(chunk, level.enemyChunkList.data() + 3);
    seen.insert(chunk);
  }
  EXPECT_EQ(seen.size(), 3u);
  // An empty list gives null, so a caller has to check before using the chunk.
  EXPECT_EQ(IntensityLevel{}.RandomChunk(random), nullptr);
}

TEST(LevelEnemySet, LoadsTheBuiltInDocument) {
  LevelFolders folders;
  folders.AddLevelFile("level1_enemies.xml", LevelFolders::Fixture("enemy_set.xml"));
  const auto set = LevelEnemySet::Load("level1_enemies.xml");
  ASSERT_TRUE(set.has_value());
  ASSERT_EQ(set->intesityLevelList.size(), 2u);
  const IntensityLevel& first = set->intesityLevelList[0];
  EXPECT_FLOAT_EQ(first.maxMag, 0.1f);
  ASSERT_EQ(first.enemyChunkList.size(), 1u);
  const auto& beats = first.enemyChunkList[0].spawnList;
  ASSERT_EQ(beats.size(), 2u);
  ASSERT_EQ(beats[0].enemies.size(), 2u);
  // A beat without enemies stays in the list as an empty entry, so the beats after it would keep
  // their positions.
  EXPECT_TRUE(beats[1].enemies.empty());
  const SpawnInfo& heavy = beats[0].enemies[1];
  EXPECT_EQ(heavy.prefabPath, "Enemies/Heavy/Grolm_strong");
  EXPECT_FALSE(heavy.isLeft);
  EXPECT_FLOAT_EQ(heavy.backBox, 2.0f);
  EXPECT_EQ(heavy.bonusType, BonusType::WeaponScythe);
  EXPECT_EQ(heavy.bonusAmount, 3);
  EXPECT_TRUE(heavy.replayID.empty());
  EXPECT_TRUE(set->intesityLevelList[1].doubleTempo);
  EXPECT_EQ(set->intesityLevelList[1].difficulty, 2);
}

TEST(LevelEnemySet, MissingElementsKeepDefaultsAndUnknownOnesAreSkipped) {
  // Unknown elements appear at four depths: under the root, inside a spawn, among the levels, and
  // as a whole second list. The spelling intesityLevelList is the stored element name; changing it
  // would make existing documents read as having no levels.
  const std::string text = std::string(kEnemySetStart) +
                           "  <author>someone</author>\n"
                           "  <intesityLevelList>\n"
                           "    <IntensityLevel>\n"
                           "      <enemyChunkList><EnemyChunk><spawnList><BeatSpawnInfo><enemies>\n"
                           "        <SpawnInfo><prefabPath>Kappa</prefabPath><colour>red</colour></SpawnInfo>\n"
                           "      </enemies></BeatSpawnInfo></spawnList></EnemyChunk></enemyChunkList>\n"
                           "    </IntensityLevel>\n"
                           "    <Comment>not a level</Comment>\n"
                           "  </intesityLevelList>\n"
                           "  <intensityLevelList><IntensityLevel /></intensityLevelList>\n"
                           "</LevelEnemySet>";
  platform::XmlError error;
  const auto set = LevelEnemySet::FromText(text, &error);
  ASSERT_TRUE(set.has_value()) << error.Message();
  ASSERT_EQ(set->intesityLevelList.size(), 1u);  // the correctly spelt list is someone else's
  const IntensityLevel& level = set->intesityLevelList[0];
  EXPECT_FALSE(level.doubleTempo);
  EXPECT_EQ(level.difficulty, 0);
  // at() throws when one of the nested lists came back empty, which fails the test instead of
  // reading past the end.
  const SpawnInfo& kappa = level.enemyChunkList.at(0).spawnList.at(0).enemies.at(0);
  EXPECT_TRUE(kappa.isLeft);  // no isLeft: from the left
  EXPECT_EQ(kappa.bonusType, BonusType::None);
  EXPECT_FLOAT_EQ(kappa.frontBox, 0.0f);
}

TEST(LevelEnemySet, MalformedDocumentGivesAnErrorAndNoSet) {
  // Each text fails for its own reason: a level closed by the wrong tag, a decimal comma, an
  // unknown bonus name, another document's root, and no text at all.
  const std::string cases[] = {
      std::string(kEnemySetStart) + "  <intesityLevelList>\n    <IntensityLevel>\n  </intesityLevelList>\n",
      std::string(kEnemySetStart) +
          "<intesityLevelList><IntensityLevel><minMag>0,5</minMag></IntensityLevel></intesityLevelList>"
          "</LevelEnemySet>",
      std::string(kEnemySetStart) +
          "<intesityLevelList><IntensityLevel><enemyChunkList><EnemyChunk><spawnList><BeatSpawnInfo><enemies>"
          "<SpawnInfo><bonusType>Shield</bonusType></SpawnInfo></enemies></BeatSpawnInfo></spawnList>"
          "</EnemyChunk></enemyChunkList></IntensityLevel></intesityLevelList></LevelEnemySet>",
      "<LevelChunkSet><difficultySequence /></LevelChunkSet>",
      "",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    platform::XmlError error;
    EXPECT_FALSE(LevelEnemySet::FromText(text, &error).has_value());
    EXPECT_FALSE(error.reason.empty());
  }

  LevelFolders folders;
  // The decimal-comma case has sound markup, so Load finds the resource and fails on the value
  // itself. The log is searched for the resource name, which has no extension.
  folders.AddLevelFile("broken.xml", cases[1]);
  LogCapture log;
  platform::XmlError error;
  EXPECT_FALSE(LevelEnemySet::Load("broken.xml", &error).has_value());
  EXPECT_GT(error.line, 0);
  EXPECT_TRUE(log.Contains("Rating/broken"));
}

TEST(LevelDocuments, MissingResourceLogsOnlyForTheEnemySet) {
  LevelFolders folders;
  LogCapture log;
  EXPECT_FALSE(LevelEnemySet::Load("level9_enemies.xml").has_value());
  EXPECT_EQ(log.Count("Not Load:Rating/level9_enemies"), 1u);
  // Drops the enemy set's line, so that the empty log below speaks for the chunk set alone.
  log.Clear();
  EXPECT_FALSE(LevelChunkSet::Load("level9_chunks.xml").has_value());
  EXPECT_TRUE(log.Lines().empty());
}

TEST(LevelChunkSet, ReadsTheSequenceInOrder) {
  LevelFolders folders;
  folders.AddLevelFile("level1_chunks.xml", LevelFolders::Fixture("chunk_set.xml"));
  const auto fromFile = LevelChunkSet::Load("level1_chunks.xml");
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_EQ(fromFile->difficultySequence, (std::vector<int>{0, 0, 0, 0, 2, 1, 2, 0, 0}));

  // An element of another name among the numbers is skipped, leaving 0, 0, 2, but an int element
  // whose text is no number rejects the whole document.
  const auto short_ = LevelChunkSet::FromText(
      "<LevelChunkSet><difficultySequence><int>0</int><int>0</int><string>1</string><int>2</int>"
      "</difficultySequence></LevelChunkSet>");
  ASSERT_TRUE(short_.has_value());
  EXPECT_EQ(short_->difficultySequence, (std::vector<int>{0, 0, 2}));
  EXPECT_FALSE(LevelChunkSet::FromText("<LevelChunkSet><difficultySequence><int>two</int>"
                                       "</difficultySequence></LevelChunkSet>")
                   .has_value());
}

TEST(LevelSamples, ShapeAndStableBytes) {
  LevelFolders folders;
  const LevelEnemySet sample = LevelEnemySet::Sample();
  ASSERT_EQ(sample.intesityLevelList.size(), 5u);
  for (int d = 0; d < 5; ++d) {
    const IntensityLevel& level = sample.intesityLevelList[static_cast<size_t>(d)];
    EXPECT_EQ(level.difficulty, d);
    EXPECT_FALSE(level.doubleTempo);
    EXPECT_EQ(level.minMag, 0.0f);
    EXPECT_EQ(level.maxMag, 0.0f);
    ASSERT_EQ(level.enemyChunkList.size(), 3u);
    for (int c = 0; c < 3; ++c) {
      const auto& beats = level.enemyChunkList[static_cast<size_t>(c)].spawnList;
      ASSERT_EQ(beats.size(), 3u);
      EXPECT_EQ(beats[0], beats[2]);
      ASSERT_EQ(beats[1].enemies.size(), 2u);
      // For d = 1 and c = 2 this gives "Mob Level1 Chunk2 PATH ", with the trailing space before
      // the side. Such paths name no enemy kind, as the lookup test above shows.
      const std::string path = "Mob Level" + std::to_string(d) + " Chunk" + std::to_string(c) + " PATH ";
      EXPECT_EQ(beats[1].enemies[0].prefabPath, path + "(left)");
      EXPECT_TRUE(beats[1].enemies[0].isLeft);
      EXPECT_EQ(beats[1].enemies[1].prefabPath, path + "(right)");
      EXPECT_FALSE(beats[1].enemies[1].isLeft);
    }
  }

  // Written, read back and written again: the same bytes.
  const auto enemies = folders.data() / "sample_enemy_set.xml";
  const auto chunks = folders.data() / "sample_chunk_set.xml";
  ASSERT_TRUE(LevelEnemySet::WriteSample(enemies));
  ASSERT_TRUE(LevelChunkSet::WriteSample(chunks));
  // The reads are dereferenced unchecked; the two asserts before them end the test first if a
  // write failed.
  const std::string enemyText = *Files::ReadText(enemies);
  const std::string chunkText = *Files::ReadText(chunks);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the text begins with this header.
  EXPECT_EQ(enemyText.rfind("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<LevelEnemySet xmlns:xsi=", 0), 0u);
  EXPECT_NE(enemyText.find("\n    <IntensityLevel>\n      <doubleTempo>false</doubleTempo>\n"), std::string::npos);
  const auto enemiesBack = LevelEnemySet::FromText(enemyText);
  ASSERT_TRUE(enemiesBack.has_value());
  EXPECT_EQ(*enemiesBack, sample);
  EXPECT_EQ(platform::WriteXml(*enemiesBack), enemyText);
  const auto chunksBack = LevelChunkSet::FromText(chunkText);
  ASSERT_TRUE(chunksBack.has_value());
  EXPECT_EQ(chunksBack->difficultySequence, (std::vector<int>{0, 0, 0, 0, 2, 1, 2, 0, 0}));
  EXPECT_EQ(platform::WriteXml(*chunksBack), chunkText);
  // Ties the written sample to the fixture byte for byte, so a change in the sequence or in the
  // writer's layout needs the fixture changed too.
  EXPECT_EQ(chunkText, LevelFolders::Fixture("chunk_set.xml"));
}

TEST(LevelEnemySet, SaveThenLoadGivesAnEqualSet) {
  LevelFolders folders;
  LevelEnemySet set;
  const BonusType bonuses[] = {BonusType::None,        BonusType::ReachZone,  BonusType::Health,
                               BonusType::Force,       BonusType::WeaponSword, BonusType::WeaponDisc,
                               BonusType::WeaponScythe};
  for (int d = 0; d < 3; ++d) {
    IntensityLevel level;
    level.doubleTempo = d == 1;
    // These sums and the thirds and sevenths below have no short decimal form. The set is compared
    // whole at the end, so the writer must print enough digits to give back the same float.
    level.minMag = 0.1f * static_cast<float>(d) + 0.0123f;
    level.maxMag = 1.0f / 3.0f + static_cast<float>(d);
    level.difficulty = d * 7 + 1;
    EnemyChunk chunk;
    BeatSpawnInfo beat;
    // One spawn for each entry of bonuses, which i indexes directly, so the bound must not exceed
    // the array's length. The amounts start at 0 * 11 - 3 = -3, which covers a negative number
    // too.
    for (int i = 0; i < 7; ++i) {
      SpawnInfo info;
      // Angle brackets, an ampersand and quotes must be escaped on writing and restored on
      // reading.
      info.prefabPath = "Enemies/<Heavy> & \"friends\"/Grolm_strong";
      info.isLeft = i % 2 == 0;
      info.frontBox = 0.1f * static_cast<float>(i) + 1e-5f;
      info.backBox = 2.75f - static_cast<float>(i) / 7.0f;
      info.bonusType = bonuses[i];
      info.bonusAmount = i * 11 - 3;
      info.replayID = platform::Random::Shared().NewGuid();
      beat.enemies.push_back(info);
    }
    // The empty beat between two full ones and the empty chunk at the end must survive as entries,
    // or the lists would come back shorter.
    chunk.spawnList = {beat, BeatSpawnInfo{}, beat};
    level.enemyChunkList = {chunk, EnemyChunk{}};
    set.intesityLevelList.push_back(level);
  }
  // Save writes into the data folder while Load reads from Rating under the resources folder, so
  // the text is carried across before it can be read back.
  ASSERT_TRUE(LevelEnemySet::Save(set, "rich_set.xml"));
  // The saved file becomes a level resource.
  folders.AddLevelFile("rich_set.xml", *Files::ReadText(folders.data() / "rich_set.xml"));
  const auto back = LevelEnemySet::Load("rich_set.xml");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, set);
}

}  // namespace
}  // namespace bb
