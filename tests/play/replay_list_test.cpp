// The level list's replay panel: the chosen level's saved runs listed, one
// picked, and Play handing it to the level manager before the level starts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/replay.h"
#include "meta/replay_list.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "play/level_manager.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

// Saves three replays into a temporary data folder, loads them into the library and drives the
// panel through its handlers and click events. Showing a level filters the library down to that
// level's runs, picking an entry makes Play usable, and Play hands the pick to the level manager
// and calls startLevel. The data folder is a process-wide setting, so the previous one is
// remembered first and put back at the end.
TEST(ReplayList, ListsTheLevelsReplaysAndPlaysThePickedOne) {
  test::TempFolder folder{"replay_list"};
  const platform::fs::path previous = platform::Paths::DataFolder();
  platform::Paths::SetDataFolder(folder / "data");
  platform::Engine engine(std::make_unique<platform::HeadlessBackend>(1.0 / 30.0));
  auto* level = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
  level->difficulty = Difficulty::Normal;
  for (const auto& [name, levelName, difficulty] :
       {std::tuple{"a", "lantern_steps", Difficulty::Hard}, std::tuple{"b", "copper_rain", Difficulty::Normal},
        std::tuple{"c", "lantern_steps", Difficulty::Terror}}) {
    Replay replay;
    replay.name = name;
    replay.levelName = levelName;
    replay.difficulty = difficulty;
    replay.actions = std::vector<RecordedAction>{};
    ASSERT_EQ(ReplayStore::Save(replay, false), ReplaySave::Saved);
  }
  // Has to follow the saves, since the library is filled from the files they wrote.
  ReplayLibrary::LoadReplays();
  ReplayList* list = ReplayList::Build(engine, engine.CreateObject("LevelList"), {100, 100, 600, 700});
  int started = 0;
  list->startLevel = [&] { ++started; };
  engine.StepFrames(1);

  list->OnReplayButton("lantern_steps");
  ASSERT_EQ(list->entries.size(), 2u);
  EXPECT_EQ(list->entries[0]->text, "a");
  EXPECT_EQ(list->entries[1]->text, "c");
  EXPECT_FALSE(list->playButton->usable);
  list->OnPlayButton();  // nothing picked yet
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(level->replayMode);

  list->entries[1]->onClick.Invoke();
  EXPECT_EQ(list->selectedIndex, 1);
  EXPECT_TRUE(list->playButton->usable);
  EXPECT_EQ(list->entries[1]->textColor, list->highlightColor);
  // Moving the pick away and back checks that the entry left behind returns to white.
  list->entries[0]->onClick.Invoke();
  list->entries[1]->onClick.Invoke();
  EXPECT_EQ(list->entries[0]->textColor, (platform::Color{1, 1, 1, 1}));

  // This level has one replay, so a rebuilt list would hold 1 entry instead of 2.
  list->OnReplayButton("copper_rain");  // already shown: stays as it is
  EXPECT_EQ(list->entries.size(), 2u);

  list->playButton->onClick.Invoke();
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(level->replayMode);
  // The level was set to Normal above, so Terror comes from replay c.
  EXPECT_EQ(level->difficulty, Difficulty::Terror);
  ASSERT_TRUE(level->replay);
  EXPECT_EQ(level->replay->name, "c");
  platform::Paths::SetDataFolder(previous);
}

}  // namespace
}  // namespace bb
