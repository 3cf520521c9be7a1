// The results screen in the play world: factors and final scores, the local
// board, the experience bar and saving the run as a replay.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "meta/replay.h"
#include "meta/results_screen.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "play/game_controller.h"
#include "play/local_score_table.h"
#include "play/play_world.h"

namespace bb {
namespace {

using platform::LogCapture;
using platform::Prefs;
using test::PlayWorld;

// Adds a controller to the play world and steps one frame, so each test begins with a started
// scene and a built results screen. The tests then set what the screen reads from the controller
// and level manager, such as songTime, bpm, customMode and difficulty, before they call
// ShowResults with the run's counts. What comes out is read back from labels, active flags, the
// stored score table and the replay files. Every test makes its own world, because the preferences
// are opened and closed with it.
struct ResultsWorld : PlayWorld {
  // Initialised after the PlayWorld base, so the engine and level manager exist by now, and before
  // the constructor body steps the frame that runs Start.
  GameController* g = MakeController();
  ResultsWorld() { engine.StepFrames(1); }
  ResultsScreen& screen() { return *results; }
  // Gives one string per visible row as rank, name and score, for example "1 Cy 30", so a single
  // comparison covers order and content.
  std::vector<std::string> Board() {
    std::vector<std::string> shown;
    for (const LocalScoreRow* row : results->localBoard->rows()) {
      shown.push_back(row->rankLabel->text + " " + row->nameLabel->text + " " + row->scoreLabel->text);
    }
    return shown;
  }
};

// A built-in level shows score times difficulty factor, rounded: 333 * 1.5 = 499.5 gives 500. A
// custom run is also scaled by its duration factor and divided by its minutes: 100 * 2 * 1.8 /
// (301 / 60) is about 71.8, shown as 72/min.
TEST(ResultsScreen, FactorsAndFinalScores) {
  using D = Difficulty;
  struct Case {
    bool custom;
    D difficulty;
    int score;
    float seconds;
    const char* factor;
    const char* final;
  };
  for (const Case& c : {Case{false, D::Terror, 1000, 200, "2", "2000"}, Case{false, D::Normal, 1000, 200, "1", "1000"},
                        Case{false, D::Hard, 333, 50, "1.5", "500"}, Case{false, D::Relax, 7, 10, "1", "7"},
                        Case{true, D::Hard, 300, 90, "1.5", "300/min"}, Case{true, D::Terror, 100, 301, "2", "72/min"},
                        Case{true, D::Normal, 500, 60, "1", "0/min"}}) {
    ResultsWorld world;
    world.level->customMode = c.custom;
    world.level->difficulty = c.difficulty;
    // ShowResults takes no duration; the per-minute score depends on the controller's songTime,
    // which must therefore be set first.
    world.g->songTime = c.seconds;
    world.screen().ShowResults(c.score, 3, 1, true, 40, 2, 9);
    const std::string what = std::to_string(c.score) + (c.custom ? " custom" : "");
    EXPECT_EQ(world.screen().difficultyFactorLabel->text, c.factor) << what;
    EXPECT_EQ(world.screen().finalScoreLabel->text, c.final) << what;
    EXPECT_EQ(world.screen().customGroup->activeSelf(), c.custom) << what;
    EXPECT_EQ(world.screen().normalGroup->activeSelf(), !c.custom) << what;
    EXPECT_EQ(world.screen().replaySaveObject->activeSelf(), !c.custom) << what;
  }
  EXPECT_EQ(ResultsScreen::DurationFactor(90), 1.0f);
  // A custom run of exactly one minute earns nothing, which is why the last case above shows 0/min
  // despite its 500 points.
  EXPECT_EQ(ResultsScreen::DurationFactor(60), 0.0f);
  EXPECT_EQ(ResultsScreen::DurationFactor(120.5f), 1.2f);
  EXPECT_EQ(ResultsScreen::DurationFactor(300.5f), 1.8f);
}

TEST(ResultsScreen, TheNumbersOfTheRunAndNoSavingInAReplay) {
  ResultsWorld world;
  world.g->bpm = 128;
  world.level->replayMode = true;
  // The arguments after the score are kills, misses, victory, beats played, damage and longest
  // combo. Their values all differ, so two swapped labels would fail the comparison.
  world.screen().ShowResults(1200, 14, 3, false, 96, 5, 11);
  auto& s = world.screen();
  const std::vector<std::string> shown = {s.bannerLabel->text, s.scoreLabel->text,       s.killsLabel->text,
                                          s.missesLabel->text, s.beatsPlayedLabel->text, s.damageLabel->text,
                                          s.maxComboLabel->text, s.tempoLabel->text,     s.levelNameLabel->text,
                                          s.difficultyLabel->text, s.boardNameLabel->text};
  EXPECT_EQ(shown, (std::vector<std::string>{"Defeat", "1200", "14", "3", "96", "5", "11", "128", "level1", "Normal",
                                             "level1"}));
  EXPECT_EQ(s.banner->color, s.defeatColor);
  EXPECT_FALSE(s.replaySaveObject->activeSelf());
}

TEST(ResultsScreen, TheBoardShowsTheHighestFirstAndNoScoresWithoutATable) {
  ResultsWorld world;
  world.screen().ShowResults(10, 0, 0, true, 1, 0, 0);
  EXPECT_TRUE(world.screen().localBoard->noScoresObject->activeSelf());
  EXPECT_TRUE(world.Board().empty());

  // Saved from lowest to highest, so the order expected below cannot simply be the order of
  // saving.
  for (const auto& [score, name] : {std::pair{10, "Ann"}, std::pair{20, "Bo"}, std::pair{30, "Cy"}}) {
    ASSERT_TRUE(LocalScoreTable::SaveLocalScore("level1", score, name));
  }
  world.screen().RefreshLocalScores();
  world.screen().RefreshLocalScores();  // shown again, not added to
  EXPECT_EQ(world.Board(), (std::vector<std::string>{"1 Cy 30", "2 Bo 20", "3 Ann 10"}));
  EXPECT_FALSE(world.screen().localBoard->noScoresObject->activeSelf());
  EXPECT_EQ(world.screen().localBoard->titleLabel->text, "level1");

  // XML that breaks off inside an entry. The three rows shown before must disappear, and the
  // unreadable text must stay stored as it was.
  Prefs::SetString("local_level1", "<items><LocalScoreEntry><score>");
  LogCapture log;
  world.screen().RefreshLocalScores();
  EXPECT_TRUE(world.Board().empty());
  EXPECT_TRUE(world.screen().localBoard->noScoresObject->activeSelf());
  EXPECT_TRUE(log.Contains("local_level1 cannot be read"));
  EXPECT_EQ(Prefs::GetString("local_level1"), "<items><LocalScoreEntry><score>");  // kept for the next score
}

TEST(ResultsScreen, TheExperienceBarFillsForASecondAndAHalf) {
  ResultsWorld world;
  auto& s = world.screen();
  // MakeController leaves the screen's object inactive, so it is switched on before the frames
  // that move the bar.
  world.g->resultsScreen->SetActive(true);
  s.AnimateExperience(40, 140);  // level 1 (40 of 50) to level 3 (30 of 60)
  // 22 frames of 1/30 s are 0.73 of 1.5 s, so 40 + 100 * 0.49 is about 89. Level 2 runs from 50 to
  // 110, which puts the bar near 0.65, inside the bounds below.
  world.engine.StepFrames(22);   // 0.73 s: about 89 shown, level 2
  EXPECT_TRUE(s.animating);
  EXPECT_EQ(s.levelLabel->text, "Level 2");
  const float middle = s.experienceBar->fillAmount;
  EXPECT_GT(middle, 0.5f);
  EXPECT_LT(middle, 0.75f);
  // 52 frames in all make 1.73 s, past the end of the animation, so the exact final values are
  // due.
  world.engine.StepFrames(30);
  EXPECT_FALSE(s.animating);
  EXPECT_EQ(s.progressLabel->text, "30/60");
  EXPECT_FLOAT_EQ(s.experienceBar->fillAmount, 0.5f);
  EXPECT_EQ(s.levelLabel->text, "Level 3");
}

TEST(ResultsScreen, SavingAReplayNeverReplacesOneWithoutAsking) {
  ResultsWorld world;
  platform::Paths::SetDataFolder(world.folder / "data");
  auto& s = world.screen();
  // A fixed clock makes the suggested name predictable. Hour 16 is written as 4 and tm_mon counts
  // from 0, so month 2 appears as 03.
  s.localTime = [] {
    std::tm t{};
    t.tm_year = 126, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 16, t.tm_min = 5;
    return t;
  };
  s.ShowResults(100, 1, 0, true, 10, 0, 1);
  Replay morning;  // this morning's
  // The name has a 12-hour clock without morning or afternoon, so this replay collides with the
  // one suggested for 16:05, which gets _2 added.
  morning.name = "03-07-2026_4-05";
  ASSERT_EQ(ReplayStore::Save(morning, false), ReplaySave::Saved);
  s.OnSaveReplayButton();
  EXPECT_TRUE(s.saveDialog->activeSelf());
  EXPECT_EQ(s.saveNameField->text(), "03-07-2026_4-05_2");
  s.SaveReplay();
  EXPECT_FALSE(s.saveDialog->activeSelf());
  const auto saved = ReplayStore::LoadFile(ReplayStore::PathFor("03-07-2026_4-05_2"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->levelName, "level1");
  // The three recordings are present in a built-in level's replay even though no beat was played
  // here.
  EXPECT_TRUE(saved->actions && saved->beatSpawns && saved->minibossSteps);
  EXPECT_FALSE(s.replaySaveObject->activeSelf());

  // A typed name that is taken: asked first, replaced on the second confirm.
  s.OnSaveReplayButton();
  s.saveNameField->SetText("03-07-2026_4-05");
  s.SaveReplay();
  EXPECT_TRUE(s.saveDialog->activeSelf());
  EXPECT_NE(s.saveDialogCaption->text.find("exists"), std::string::npos);
  // The morning replay was saved without a level name, so a missing one shows that the first
  // confirm left the file untouched.
  EXPECT_FALSE(ReplayStore::LoadFile(ReplayStore::PathFor("03-07-2026_4-05"))->levelName);
  s.SaveReplay();
  EXPECT_FALSE(s.saveDialog->activeSelf());
  EXPECT_EQ(ReplayStore::LoadFile(ReplayStore::PathFor("03-07-2026_4-05"))->levelName, "level1");

  // A custom run keeps only its name, kind, number and difficulty.
  world.level->customMode = true;
  world.level->difficulty = Difficulty::Hard;
  s.OnSaveReplayButton();
  s.saveNameField->SetText("mine");
  s.SaveReplay();
  const auto custom = ReplayStore::LoadFile(ReplayStore::PathFor("mine"));
  ASSERT_TRUE(custom);
  Replay expected;
  expected.name = "mine";
  expected.isCustom = true;
  expected.difficulty = Difficulty::Hard;
  // Compares whole replays, so a level name or a recording left in the custom one would fail too.
  EXPECT_EQ(*custom, expected);
}

}  // namespace
}  // namespace bb
