// The screens around a run drawn by the real renderer: the pause panel with
// every key's meaning, and at the end of a built-in level the name dialog and
// then the results with the level's score board and the replay's save dialog. Each is saved as a picture
// (BB_SCREENS_DIR, else the test's temporary folder) for a look.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "combat/player_character.h"
#include "meta/results_screen.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "platform/sdl/sdl_screens_test.h"
#include "play/game_controller.h"
#include "shell/headless_run.h"
#include "play/level_manager.h"
#include "play/local_score_table.h"
#include "shell/main_action_scene.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

class RunScreens : public platform::sdl::SdlScreensTest {
};

TEST_F(RunScreens, ThePausePanelTheNameDialogAndTheScoreTable) {
  RunRequest request;
  request.fromStartScreen = true;
  ASSERT_GT(HeadlessRun::SetUp(*engine, request, true), 0);
  GameController& g = *MainActionScene::Parts().controller;
  for (int i = 0; i < 6000 && !g.timerRunning; ++i) engine->Step();
  engine->StepFrames(30);
  engine->input().Tap(LevelManager::Instance->pauseKey);
  engine->StepFrames(3);
  ASSERT_TRUE(g.paused);
  EXPECT_TRUE(Drawn("M: metronome on/off    Q: back to menu"));
  EXPECT_TRUE(std::filesystem::exists(Shot("pause_panel")));
  engine->input().Tap(LevelManager::Instance->pauseKey);
  engine->StepFrames(3);

  PlayerCharacter& fighter = *MainActionScene::Parts().fighter;
  fighter.score = 1250;
  const std::string levelName = LevelManager::Instance->levelName;
  ASSERT_TRUE(LocalScoreTable::SaveLocalScore(levelName, 900, "Bo"));
  ASSERT_TRUE(LocalScoreTable::SaveLocalScore(levelName, 2000, "Cy"));
  g.LoseRun();
  for (int i = 0; i < 600 && !g.nameDialog->activeSelf(); ++i) engine->Step();
  ASSERT_TRUE(g.nameDialog->activeSelf());
  engine->StepFrames(2);
  engine->input().QueueText("Ada");
  engine->StepFrames(2);
  EXPECT_TRUE(Drawn("Your name for the score table"));
  EXPECT_TRUE(Drawn("Ada"));
  EXPECT_TRUE(std::filesystem::exists(Shot("name_dialog")));
  engine->input().Tap("Return");
  engine->StepFrames(3);
  ASSERT_FALSE(g.nameDialog->activeSelf());
  const auto& rows = g.resultsScreen->GetComponent<ResultsScreen>()->localBoard->rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1]->nameLabel->text + " " + rows[1]->scoreLabel->text, "Ada 1250");
  EXPECT_TRUE(Drawn("Ada"));
  EXPECT_TRUE(Drawn("Defeat"));
  EXPECT_TRUE(std::filesystem::exists(Shot("results_scores")));

  const std::filesystem::path data = platform::Paths::DataFolder();
  platform::Paths::SetDataFolder(folder / "data");
  engine->input().Tap("S");
  engine->StepFrames(3);
  EXPECT_TRUE(Drawn("Save the replay as"));
  EXPECT_TRUE(std::filesystem::exists(Shot("replay_dialog")));
  engine->input().Tap("Return");
  engine->StepFrames(3);
  platform::Paths::SetDataFolder(data);
  EXPECT_TRUE(Drawn("Replay saved as "));
  EXPECT_EQ(platform::Files::ListFiles(folder / "data" / "replays", ".xml").size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(Shot("results_saved")));
}

}  // namespace
}  // namespace bb
