/*
 * Checks how a run is scored and ended, from plain scoring functions up to whole runs in a
 * PlayWorld. The first tests feed those functions tables of values around the edges of their
 * bands. Most later tests build a fresh world, set fields of the controller and the level
 * directly, call the controller and read back labels, log lines or Prefs. Local score tables are
 * kept in Prefs as XML text, under local_ plus the level's name, so a save is checked by loading
 * it again. The end-of-run tests step the engine, because the results follow the banner only after
 * a delay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/xml_record.h"
#include "play/game_controller.h"
#include "play/local_score_table.h"
#include "play/play_world.h"
#include "play/score_rules.h"

namespace bb {
namespace {

using platform::LogCapture;
using platform::Prefs;
using test::PlayWorld;

TEST(ScoreRules, ComboBands) {
  struct Case {
    int combo;
    int multiplier;
    float bar;
  };
  // The bar shows the progress through the current band, so it drops to 0 at 10, 25, 50 and 100. A
  // combo of 57 is 7 steps into the 50 wide band from 50 to 99, hence 7 / 50 = 0.14. From 200 on
  // there is no next band and the bar stays full.
  for (const Case& c : {Case{1, 1, 0.1f}, Case{9, 1, 0.9f}, Case{10, 2, 0}, Case{24, 2, 14.0f / 15}, Case{25, 3, 0},
                        Case{49, 3, 24.0f / 25}, Case{50, 4, 0}, Case{57, 4, 0.14f}, Case{99, 4, 0.98f},
                        Case{100, 5, 0}, Case{199, 5, 0.99f}, Case{200, 6, 1}, Case{5000, 6, 1}}) {
    const ComboBand band = ComboBandOf(c.combo);
    EXPECT_EQ(band.multiplier, c.multiplier) << c.combo;
    EXPECT_FLOAT_EQ(band.bar, c.bar) << c.combo;
  }
}

TEST(ScoreRules, CustomLeaderboardScore) {
  using D = Difficulty;
  struct Case {
    float seconds;
    D difficulty;
    int score;
    int expected;
  };
  // A run of 60 s still scores 0 and one of 61 s counts. There 1000 points make 983.6 a minute,
  // which comes out as 984. At 300 s on Relax, 600 a minute times 1.6 gives 960.
  for (const Case& c : {Case{250, D::Hard, 5000, 2880},  // 1200 a minute, 1800 on Hard, x1.6
                        Case{45, D::Terror, 5000, 0}, Case{60, D::Normal, 5000, 0}, Case{0, D::Normal, 10, 0},
                        Case{61, D::Normal, 1000, 984}, Case{300, D::Relax, 3000, 960},
                        Case{301, D::Terror, 3000, 2157}}) {
    EXPECT_EQ(CustomLeaderboardScore(c.seconds, c.difficulty, c.score), c.expected) << c.seconds;
  }
}

TEST(ScoreRules, LeaderboardOfATempo) {
  struct Case {
    float bpm;
    const char* board;
  };
  // A band includes its upper end: 200 stays in 191-200, while 200.5 already belongs to the next
  // board. A tempo of 0 falls into the lowest band.
  for (const Case& c : {Case{200, "CustomLeaderboard_191-200bpm"}, Case{200.5f, "CustomLeaderboard_201+bpm"},
                        Case{100.5f, "CustomLeaderboard_101-110bpm"}, Case{100, "CustomLeaderboard_100-bpm"},
                        Case{175, "CustomLeaderboard_171-1800bpm"}, Case{0, "CustomLeaderboard_100-bpm"}}) {
    EXPECT_EQ(CustomLeaderboardName(c.bpm), c.board) << c.bpm;
  }
}

// Fractions of a second are cut off, not rounded, and seconds below ten get a leading zero.
TEST(ScoreRules, DurationText) {
  EXPECT_EQ(DurationText(250.7f), "4:10");
  EXPECT_EQ(DurationText(45), "0:45");
  EXPECT_EQ(DurationText(605), "10:05");
}

TEST(Combo, HitsRaiseTheMultiplierAndAnOffBeatActionDropsIt) {
  PlayWorld world;
  auto& g = *world.MakeController();
  // Setting combo alone leaves the multiplier and the bar as they were; ComboHit updates both from
  // the new count, here 10.
  g.combo = 9;
  g.ComboHit();
  EXPECT_EQ(g.combo, 10);
  EXPECT_EQ(g.multiplier, 2);
  EXPECT_EQ(world.comboBar->fillAmount, 0.0f);
  EXPECT_EQ(world.multiplierText->text, "x2");
  EXPECT_EQ(g.maxCombo, 10);
  EXPECT_EQ(g.comboHits, 1);

  g.combo = 56;
  g.ComboHit();
  EXPECT_EQ(g.multiplier, 4);
  // A break puts the combo back to 1, not 0, so the bar shows 0.1. The best combo of 57 must
  // outlive it.
  g.ComboBreak(false);
  EXPECT_EQ(g.combo, 1);
  EXPECT_EQ(g.multiplier, 1);
  EXPECT_FLOAT_EQ(world.comboBar->fillAmount, 0.1f);
  EXPECT_EQ(world.multiplierText->text, "x1");
  EXPECT_EQ(g.maxCombo, 57);

  g.combo = 199;
  g.ComboHit();
  EXPECT_EQ(g.multiplier, 6);
  EXPECT_EQ(world.comboBar->fillAmount, 1.0f);
}

TEST(Combo, TheMissedBeatPopupNeedsAPlayingSongOutsideTheSyncPhase) {
  PlayWorld world;
  auto& g = *world.MakeController();
  world.music->SetClip(platform::AudioClip::Create("song", 44100 * 5, 1, 44100));
  world.music->Play();
  // Each of the first two breaks lacks one condition, first being outside the sync phase, then the
  // true argument. Only the third call meets both.
  g.syncPhase = true;
  g.ComboBreak(true);
  EXPECT_FALSE(g.missedBeatPopup->activeSelf());
  g.syncPhase = false;
  g.ComboBreak(false);
  EXPECT_FALSE(g.missedBeatPopup->activeSelf());
  g.ComboBreak(true);
  EXPECT_TRUE(g.missedBeatPopup->activeSelf());
}

TEST(Counters, KillsAreCountedAndReported) {
  PlayWorld world;
  auto& g = *world.MakeController();
  std::vector<std::pair<std::string, int>> events;
  // The event name arrives as a string_view, so it is copied into a string to stay valid after the
  // callback returns.
  world.abilities->onGameEvent = [&](std::string_view event, int count) { events.emplace_back(event, count); };
  g.EnemyKilled();
  g.EnemyKilled();
  g.ComboHit();
  EXPECT_EQ(g.GetKills(), 2);
  // Each kill reports the running total, not 1 per kill. The single combo hit reports 2, so that
  // count is not the number of hits.
  EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{{"MonstersKilled", 1}, {"MonstersKilled", 2},
                                                              {"ComboHitted", 2}}));
  g.ResetKills();
  EXPECT_EQ(g.GetKills(), 0);
}

TEST(CustomScore, UploadLinesOfALongAndAShortRun) {
  PlayWorld world;
  auto& g = *world.MakeController();
  world.level->customMode = true;
  world.level->customTrackName = "My Song";
  world.level->difficulty = Difficulty::Hard;
  world.level->currentTrack.bpm = 200;
  world.fighterScript->score = 5000;
  {
    // Each run gets its own capture in its own block, so a line logged by an earlier run cannot
    // satisfy a later check.
    LogCapture log;
    g.songTime = 250;
    g.SubmitCustomScore();
    EXPECT_TRUE(log.Contains("Uploading score 2880 to leaderboard CustomLeaderboard_191-200bpm"));
    EXPECT_TRUE(log.Contains("Attaching to leaderboard: My Song 4:10 (Hard)"));
    EXPECT_EQ(world.level->leaderboardName, "CustomLeaderboard_191-200bpm");
  }
  {
    LogCapture log;
    // A marker value: a run too short to count must leave the level's board name untouched,
    // although its upload line with score 0 is still logged.
    world.level->leaderboardName = "before";
    g.songTime = 45;
    g.SubmitCustomScore();
    EXPECT_TRUE(log.Contains("Uploading score 0 to leaderboard CustomLeaderboard_191-200bpm"));
    EXPECT_FALSE(log.Contains("Attaching to leaderboard"));
    EXPECT_EQ(world.level->leaderboardName, "before");
  }
  {
    LogCapture log;
    // In tournament mode the board already set on the level is used instead of the one derived
    // from the tempo; the score is still 2880.
    world.level->tournamentMode = true;
    world.level->leaderboardName = "Cup_Event7";
    g.songTime = 250;
    g.SubmitCustomScore();
    EXPECT_TRUE(log.Contains("Uploading score 2880 to leaderboard Cup_Event7"));
  }
}

TEST(LocalScores, StoredInAscendingOrderTheFirstOnOneLine) {
  PlayWorld world;
  EXPECT_TRUE(LocalScoreTable::SaveLocalScore("level1", 500, "Ann & <Bo>"));
  const std::string first = Prefs::GetString("local_level1");
  EXPECT_EQ(first.find('\n'), std::string::npos);
  EXPECT_EQ(first.find("<?xml version=\"1.0\" encoding=\"utf-16\"?><items "), 0u);
  // The lower score is saved second, so finding it at index 0 proves sorting rather than order of
  // arrival.
  EXPECT_TRUE(LocalScoreTable::SaveLocalScore("level1", 300, "Cy\nDee"));
  const std::string second = Prefs::GetString("local_level1");
  EXPECT_NE(second.find("\n  <LocalScoreEntry>\n    <score>300</score>"), std::string::npos);
  const auto table = LocalScoreTable::Load("level1");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 2u);
  EXPECT_EQ((*table)[0].score, 300);
  EXPECT_EQ((*table)[0].name, "Cy\nDee");
  EXPECT_EQ((*table)[1].score, 500);
  EXPECT_EQ((*table)[1].name, "Ann & <Bo>");
  // A level with nothing stored gives an empty table, not a missing one. Callers can thus tell it
  // from a table that cannot be read.
  EXPECT_TRUE(LocalScoreTable::Load("level9")->empty());
}

TEST(LocalScores, TheFirstWriteIsTheIndentedFormOnOneLine) {
  std::string indented = platform::WriteXmlList<LocalScoreEntry>("items", {{500, "Ann"}});
  std::string flat;
  // Drops each line break together with the spaces that indent the next line, so a break before an
  // indented <score> leaves just <score>. This works because the name Ann holds no break of its
  // own.
  for (size_t i = 0; i < indented.size(); ++i) {
    if (indented[i] != '\n') {
      flat += indented[i];
      continue;
    }
    while (i + 1 < indented.size() && indented[i + 1] == ' ') ++i;
  }
  EXPECT_EQ(LocalScoreTable::FirstEntryDocument({500, "Ann"}), flat);
}

TEST(LocalScores, ANameWithALineBreakSurvivesTheFirstWrite) {
  PlayWorld world;
  // The break has to be stored in escaped form: a raw one would split the line, and XML parsers
  // turn a raw carriage return and line feed into a single line feed.
  EXPECT_TRUE(LocalScoreTable::SaveLocalScore("level1", 10, "a\r\n  b\n"));
  EXPECT_EQ(Prefs::GetString("local_level1").find('\n'), std::string::npos);
  const auto table = LocalScoreTable::Load("level1");
  ASSERT_TRUE(table && table->size() == 1);
  EXPECT_EQ((*table)[0].name, "a\r\n  b\n");
}

TEST(LocalScores, ANameThatIsNotUtf8OrHoldsANulKeepsTheTableWorking) {
  // The explicit length 4 keeps the characters after the NUL, where a plain literal would end. The
  // last name is the first byte of a two-byte UTF-8 sequence without its second.
  for (const std::string& name : {std::string("Ann\xFF\xFE"), std::string("A\0nn", 4), std::string("\xC3")}) {
    PlayWorld world;
    ASSERT_TRUE(LocalScoreTable::SaveLocalScore("level1", 10, name));
    ASSERT_TRUE(LocalScoreTable::SaveLocalScore("level1", 20, name));  // the second save reads the first back
    const auto table = LocalScoreTable::Load("level1");
    ASSERT_TRUE(table && table->size() == 2) << name;
    // The entries are compared with each other, not with the given name, since storing may change
    // its bytes.
    EXPECT_EQ((*table)[0].name, (*table)[1].name);
    EXPECT_EQ((*table)[0].name.find('\0'), std::string::npos);
  }
}

TEST(LocalScores, AnUnreadableTableIsKeptAsideAndTheNewScoreStored) {
  PlayWorld world;
  auto& g = *world.MakeController();
  // Unreadable in two ways: the score is no number and the items element is never closed.
  const std::string broken = "<items><LocalScoreEntry><score>lots</score>";
  Prefs::SetString("local_level1", broken);
  // The first backup key is already taken, so the broken table must go to the one ending in _2
  // without overwriting the earlier backup.
  Prefs::SetString("local_level1_unreadable", "an earlier one");
  g.nameDialog->SetActive(true);
  world.nameField->SetText("Ann");
  LogCapture log;
  g.OnSubmitLocalScoreClick();
  EXPECT_TRUE(log.Contains("Local score table local_level1 cannot be read"));
  EXPECT_EQ(Prefs::GetString("local_level1_unreadable"), "an earlier one");
  EXPECT_EQ(Prefs::GetString("local_level1_unreadable_2"), broken);
  const auto table = LocalScoreTable::Load("level1");
  ASSERT_TRUE(table && table->size() == 1);
  EXPECT_EQ((*table)[0].name, "Ann");
  EXPECT_FALSE(g.nameDialog->activeSelf());
}

TEST(LocalScores, TheDialogStoresTheScoreTimesTheDifficultyFactor) {
  PlayWorld world;
  auto& g = *world.MakeController();
  world.level->difficulty = Difficulty::Terror;
  world.fighterScript->score = 333;
  g.nameDialog->SetActive(true);
  world.nameField->SetText("Eve");
  g.OnSubmitLocalScoreClick();
  EXPECT_FALSE(g.nameDialog->activeSelf());
  const auto table = LocalScoreTable::Load("level1");
  ASSERT_TRUE(table && table->size() == 1);
  // Terror doubles the score: 333 x 2 = 666.
  EXPECT_EQ((*table)[0].score, 666);
}

// The end of a run after `seconds` of song, waited out to the results.
struct EndCase {
  const char* what;
  bool victory;
  Difficulty difficulty;
  bool replay;
  bool custom;
  // Becomes the song time, and for a victory the song length too, which puts the run at its end.
  float seconds;
  int levelReward;
  const char* leaderboard;
  // What the store holds after the run, not the level's own reward.
  int experience;
  bool nameDialog;
};

TEST(EndOfRun, RewardAndNameDialog) {
  using D = Difficulty;
  // With a reward of 100, Terror brings 150. A defeat after 61 s brings 5 of 25, and 8 on Terror.
  // The custom song earns 10 although its level reward is 0. Relax, a replay, an empty board name
  // and a custom song each keep the name dialog shut.
  const EndCase cases[] = {
      {"victory on Terror", true, D::Terror, false, false, 200, 100, "Board", 150, true},
      {"victory on Hard", true, D::Hard, false, false, 200, 100, "Board", 121, true},
      {"victory on Relax", true, D::Relax, false, false, 200, 100, "Board", 0, false},
      {"replay", true, D::Normal, true, false, 200, 100, "Board", 0, false},
      {"defeat after 61 s", false, D::Normal, false, false, 61, 25, "Board", 5, true},
      {"defeat after 61 s on Terror", false, D::Terror, false, false, 61, 25, "Board", 8, true},
      {"no leaderboard, reward 60 on Hard", true, D::Hard, false, false, 200, 60, "", 72, false},
      {"custom song of 60 s", false, D::Normal, false, true, 60, 0, "Board", 10, false},
  };
  for (const EndCase& c : cases) {
    PlayWorld world;
    auto& g = *world.MakeController();
    // Runs before the case's values are set, so nothing done in Start can replace them.
    world.engine.Step();  // Start
    world.level->difficulty = c.difficulty;
    world.level->replayMode = c.replay;
    world.level->customMode = c.custom;
    world.level->expReward = c.levelReward;
    world.level->leaderboardName = c.leaderboard;
    g.songTime = c.seconds;
    g.kills = 3;
    LogCapture log;
    if (c.victory) {
      g.syncPhase = false;
      g.songLength = c.seconds;
      g.initialising = false;
      world.engine.Step();  // the song's end
    } else {
      g.LoseRun();
      g.LoseRun();  // rewarded once
    }
    EXPECT_TRUE(g.endBanner->activeSelf()) << c.what;
    EXPECT_EQ(world.store->GetExperience(), c.experience) << c.what;
    EXPECT_EQ(log.Contains("Rewarding player. Sog played: "), c.difficulty != D::Relax && !c.replay) << c.what;
    // The banner has to stay for these 60 frames; the results replace it within the next 30.
    world.engine.StepFrames(2 * 30);
    EXPECT_FALSE(g.resultsScreen->activeSelf()) << c.what;
    world.engine.StepFrames(30);
    EXPECT_TRUE(g.resultsScreen->activeSelf()) << c.what;
    EXPECT_FALSE(g.endBanner->activeSelf()) << c.what;
    EXPECT_EQ(g.nameDialog->activeSelf(), c.nameDialog) << c.what;
    EXPECT_EQ(world.results->bannerLabel->text, c.victory ? "Victory" : "Defeat") << c.what;
    EXPECT_EQ(world.results->killsLabel->text, "3") << c.what;
    EXPECT_EQ(world.results->endExp > world.results->startExp, c.experience > 0) << c.what;
  }
}

TEST(EndOfRun, WithoutAnExperienceStoreNothingIsAdded) {
  PlayWorld world;
  auto& g = *world.MakeController();
  // The instance is checked only after a step, once the destruction has taken effect.
  world.engine.Destroy(&world.store->gameObject());
  world.engine.Step();
  ASSERT_EQ(ExperienceStore::Instance, nullptr);
  g.songTime = 200;
  g.LoseRun();
  world.engine.StepFrames(90);
  // Not even a zero may be written, and the results must still appear.
  EXPECT_FALSE(Prefs::HasKey("PLAYER_EXP"));
  EXPECT_TRUE(g.resultsScreen->activeSelf());
}

}  // namespace
}  // namespace bb
