/*
 * Follows experience from the pay of one run, through the stored total, to the level that total
 * gives. The level table and the reward rule are checked with plain values; the store is a
 * component, so its tests open a preferences file in a temporary folder, add the store to an
 * engine object and compare its answers with the raw keys. Run statistics take a second path:
 * reports gather in memory and reach the preferences on a save or when the store goes down. The
 * preferences must be open before a store is used.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "meta/experience_levels.h"
#include "platform/prefs.h"
#include "play/experience_reward.h"
#include "progress/experience_store.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

TEST(ExperienceLevels, ThresholdTable) {
  // Entry i is the total at which level i + 1 ends: 50 ends level 1, 110 ends level 2. The gap to
  // the entry before is that level's length, 110 - 50 = 60.
  const std::array<int, 99> published = {
      50,    110,   170,   260,   380,   530,   710,   920,   1160,  1430,  1730,  2060,  2420,  2810,  3230,
      3680,  4160,  4670,  5210,  5780,  6380,  7010,  7670,  8360,  9080,  9830,  10610, 11420, 12260, 13130,
      14030, 14960, 15920, 16910, 17930, 18980, 20060, 21170, 22310, 23480, 24680, 25910, 27170, 28460, 29780,
      31130, 32510, 33920, 35360, 36830, 38330, 39860, 41420, 43010, 44630, 46280, 47960, 49670, 51410, 53180,
      54980, 56810, 58670, 60560, 62480, 64430, 66410, 68420, 70460, 72530, 74630, 76760, 78920, 81110, 83330,
      85580, 87860, 90170, 92510, 94880, 97280, 99710, 102170, 104660, 107180, 109730, 112310, 114920, 117560,
      120230, 122930, 125660, 128420, 131210, 134030, 136880, 139760, 142670, 145610};
  EXPECT_EQ(ExperienceLevels::levelThresholds(), published);
}

TEST(ExperienceLevels, CalcLevel) {
  struct Case {
    int exp;
    LevelProgress expected;
  };
  // Expected are the level, the points into it and its length. 109 is 59 past the 50 where level 2
  // begins; one point more already counts as level 3. From the last threshold on the answer is all
  // zeros, so level 0 means past the table, not a beginner.
  for (const Case& c : {Case{0, {1, 0, 50}}, Case{49, {1, 49, 50}}, Case{50, {2, 0, 60}},
                        Case{109, {2, 59, 60}}, Case{110, {3, 0, 60}}, Case{170, {4, 0, 90}},
                        Case{145609, {99, 2939, 2940}}, Case{145610, {0, 0, 0}}, Case{1000000, {0, 0, 0}}}) {
    EXPECT_EQ(ExperienceLevels::CalcLevel(c.exp), c.expected) << c.exp;
  }
}

TEST(ExperienceReward, Rules) {
  using D = Difficulty;
  struct Case {
    RewardedRun run;
    int expected;
  };
  // A won run pays the level's reward times the difficulty's factor, rounded up: in single
  // precision 60 x 1.2 lands on 72, but 50 x 1.2 just above 60, hence 61. A lost run pays by how
  // long it lasted, nothing at 30 seconds and 5 at 61, which Terror lifts to 7.5 and so 8. Custom
  // runs are paid by time, won or lost.
  const Case cases[] = {
      {{true, false, false, D::Terror, 100, 100}, 150},
      {{true, false, false, D::Hard, 100, 100}, 121},  // single-precision 1.2 rounds up past 120
      {{true, false, false, D::Normal, 100, 100}, 100},
      {{true, false, false, D::Relax, 100, 100}, 0},
      {{true, false, false, D::Hard, 100, 60}, 72},
      {{true, false, false, D::Hard, 100, 50}, 61},
      {{false, false, false, D::Normal, 61, 25}, 5},
      {{false, false, false, D::Terror, 61, 25}, 8},
      {{false, false, false, D::Normal, 121, 25}, 10},
      {{false, false, false, D::Normal, 31, 25}, 3},
      {{false, false, false, D::Normal, 30, 25}, 0},
      {{true, false, true, D::Normal, 60.0f, 0}, 10},   // 60 is not more than 60
      {{false, false, true, D::Normal, 300.0f, 0}, 50},  // exactly 300 is the band above 240
      {{false, false, true, D::Normal, 300.5f, 0}, 60},
      {{false, false, true, D::Hard, 250.0f, 0}, 61},  // 50 x 1.2 in single precision
      {{true, true, false, D::Terror, 200, 100}, 0},     // replays never earn
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExperienceReward(c.run), c.expected)
        << "victory " << c.run.victory << " custom " << c.run.customMode << " s " << c.run.secondsPlayed
        << " reward " << c.run.levelReward << " difficulty " << static_cast<int>(c.run.difficulty);
  }
}

TEST(ExperienceStore, TotalLivesInTheStoredSettings) {
  test::TempFolder dir;
  ASSERT_TRUE(platform::Prefs::Open(dir / "prefs.db"));
  platform::Engine engine;
  auto* store = engine.CreateObject("exp")->AddComponent<ExperienceStore>();
  EXPECT_EQ(ExperienceStore::Instance, store);
  EXPECT_EQ(store->GetExperience(), 0);
  EXPECT_EQ(ExperienceLevels::GetCurrentLevel(), (LevelProgress{1, 0, 50}));
  store->AddExperience(121);
  store->AddExperience(0);
  EXPECT_EQ(platform::Prefs::GetInt("PLAYER_EXP"), 121);
  // 121 is 11 past the 110 where level 3 begins, and that level is 170 - 110 = 60 long.
  EXPECT_EQ(ExperienceLevels::GetCurrentLevel(), (LevelProgress{3, 11, 60}));
  // A second store must give way to the first and take its object with it, which the object count
  // shows after a step.
  engine.CreateObject("second")->AddComponent<ExperienceStore>();
  engine.Step();
  EXPECT_EQ(ExperienceStore::Instance, store);
  EXPECT_EQ(engine.ObjectCount(), 1u);
  platform::Prefs::Close();
}

TEST(ExperienceStore, ATotalOrRewardAtTheIntLimitSaturatesInsteadOfWrapping) {
  test::TempFolder dir;
  ASSERT_TRUE(platform::Prefs::Open(dir / "prefs.db"));
  platform::Engine engine;
  auto* store = engine.CreateObject("exp")->AddComponent<ExperienceStore>();
  // Written past the store, 100 below the int limit: AddExperience has to start from the stored
  // value, and 101 more would exceed the limit by one.
  platform::Prefs::SetInt("PLAYER_EXP", 2147483547);
  store->AddExperience(101);
  EXPECT_EQ(store->GetExperience(), 2147483647);
  store->AddExperience(2147483647);
  EXPECT_EQ(store->GetExperience(), 2147483647);
  RewardedRun run;
  run.victory = true;
  run.levelReward = 2147483647;
  // Terror's factor of 1.5 takes this reward beyond int, and converting such a float to int is
  // undefined in C++, so the cap has to come first.
  run.difficulty = Difficulty::Terror;
  EXPECT_EQ(ExperienceReward(run), 2147483647);
  platform::Prefs::Close();
}

TEST(ExperienceStore, RunStatisticsAreGatheredThenStoredAndKeptAcrossStarts) {
  test::TempFolder dir;
  ASSERT_TRUE(platform::Prefs::Open(dir / "prefs.db"));
  platform::Prefs::SetInt(ExperienceStore::StatKey(StatKind::ScoreHitted), 900);
  {
    // The inner scope destroys the engine while the preferences are still open, so what the store
    // writes on its way out reaches them before Close.
    platform::Engine engine;
    auto* store = engine.CreateObject("exp")->AddComponent<ExperienceStore>();
    for (int combo : {5, 12, 3}) store->ReportStat(StatKind::BeatCombo, combo);
    store->ReportStat(StatKind::ScoreHitted, 400);  // below the stored best
    store->ReportStat(StatKind::MobsAll, 1);
    store->ReportStat(StatKind::MobsAll, 1);
    // Reports of zero or less are dropped before they can create a key.
    store->ReportStat(StatKind::KilledDisc, 0);
    store->ReportStat(StatKind::KilledSword, -4);
    store->ReportPlayTime(61.5f);
    store->ReportPlayTime(-3);
    // Gathered in memory until saved, but shown with what is stored.
    EXPECT_FALSE(platform::Prefs::HasKey("STAT_BeatCombo"));
    EXPECT_EQ(store->Stat(StatKind::BeatCombo), 12);
    // Reading joins memory and preferences by the kind of statistic: the larger of 400 and 900 for
    // a best, the sum for a count.
    EXPECT_EQ(store->Stat(StatKind::ScoreHitted), 900);
    EXPECT_EQ(store->Stat(StatKind::MobsAll), 2);
    EXPECT_FLOAT_EQ(store->PlayTime(), 61.5f);
    store->SaveStats();
    EXPECT_EQ(platform::Prefs::GetInt("STAT_BeatCombo"), 12);
    EXPECT_EQ(platform::Prefs::GetInt("STAT_MobsAll"), 2);
    EXPECT_EQ(platform::Prefs::GetInt("STAT_ScoreHitted"), 900);
    EXPECT_FALSE(platform::Prefs::HasKey("STAT_KilledDisc"));
    EXPECT_FALSE(platform::Prefs::HasKey("STAT_KilledSword"));
    // A second run: sums go on, bests only rise; saving twice adds nothing twice.
    store->ReportStat(StatKind::BeatCombo, 8);
    store->ReportStat(StatKind::MobsAll, 3);
    store->ReportStat(StatKind::ScoreHitted, 1500);
    // 2 stored plus 3 gathered makes 5 for MobsAll. The second save must find nothing gathered, or
    // the count would become 8.
    store->SaveStats();
    store->SaveStats();
    store->ReportStat(StatKind::GameWins, 1);  // left unsaved: the store saves it as it goes
  }
  platform::Prefs::Close();
  ASSERT_TRUE(platform::Prefs::Open(dir / "prefs.db"));
  EXPECT_EQ(ExperienceStore::StoredStat(StatKind::BeatCombo), 12);
  EXPECT_EQ(ExperienceStore::StoredStat(StatKind::MobsAll), 5);
  EXPECT_EQ(ExperienceStore::StoredStat(StatKind::ScoreHitted), 1500);
  EXPECT_EQ(ExperienceStore::StoredStat(StatKind::GameWins), 1);
  EXPECT_FLOAT_EQ(ExperienceStore::StoredPlayTime(), 61.5f);
  {
    // A watched replay reports nothing.
    platform::Engine engine;
    auto* store = engine.CreateObject("exp")->AddComponent<ExperienceStore>();
    store->recordsStats = false;
    store->ReportStat(StatKind::MobsAll, 7);
    store->ReportPlayTime(30);
  }
  EXPECT_EQ(ExperienceStore::StoredStat(StatKind::MobsAll), 5);
  EXPECT_FLOAT_EQ(ExperienceStore::StoredPlayTime(), 61.5f);
  platform::Prefs::Close();
}

TEST(ExperienceStore, EveryStatisticHasItsOwnKey) {
  std::set<std::string> keys;
  // The set drops duplicates, so two statistics sharing a key would leave it short of the expected
  // size.
  for (int i = 0; i < ExperienceStore::kStatCount; ++i) keys.insert(ExperienceStore::StatKey(static_cast<StatKind>(i)));
  keys.insert(ExperienceStore::kPlayTimeKey);
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(ExperienceStore::kStatCount) + 1);
  EXPECT_EQ(ExperienceStore::StatKey(StatKind::KilledDisc), "STAT_KilledDisc");
}

}  // namespace
}  // namespace bb
