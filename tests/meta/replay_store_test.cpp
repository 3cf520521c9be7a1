// Replay files: the game's record form byte for byte, names kept inside the
// replays folder, no replay lost to a name collision, loading and listing.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "meta/replay.h"
#include "platform/files.h"
#include "platform/xml_record.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

namespace fs = std::filesystem;
using platform::Files;

// A replay in the layout saved before the judgement and the blows taken were
// kept, as an older build reads it.
namespace older {

// Holds the direction, time and snapshot but neither verdict nor combo. The field names listed in
// BB_RECORD are the element names in the file, so they have to stay as they are for this type to
// read real replays.
struct RecordedAction {
  ActionDirection direction = ActionDirection::Up;
  float time = 0;
  ActionSnapshot snapshot;
  BB_RECORD(RecordedAction, direction, time, snapshot)
};

// Matches the current record apart from the blows taken. The optional members can tell an element
// that is absent from one that is empty.
struct Replay {
  std::optional<std::string> name;
  bool isCustom = false;
  std::optional<std::string> levelName;
  std::optional<std::string> extraText;
  int extraNumber = 0;
  Difficulty difficulty = Difficulty::Relax;
  std::optional<std::vector<RecordedBeatSpawn>> beatSpawns;
  std::optional<std::vector<RecordedAction>> actions;
  std::optional<std::vector<MinibossSteps>> minibossSteps;
  BB_RECORD(Replay, name, isCustom, levelName, extraText, extraNumber, difficulty, beatSpawns, actions,
            minibossSteps)
};

}  // namespace older

class ReplayFolder : public ::testing::Test {
 protected:
  test::TempFolder temp{"replays"};
  // Taken when the fixture is constructed, before SetUp moves the data folder, so it holds the
  // folder TearDown has to put back.
  fs::path previous = platform::Paths::DataFolder();
  void SetUp() override { platform::Paths::SetDataFolder(temp.path() / "data"); }
  void TearDown() override { platform::Paths::SetDataFolder(previous); }
};

std::string Fixture(const std::string& name) {
  // A missing fixture yields a text no replay can equal, so the comparison fails and the message
  // shows the reason.
  return Files::ReadText(fs::path(BB_SOURCE_DIR) / "tests/fixtures/xml" / name).value_or("(missing fixture)");
}

// Builds the replay that the stored fixtures describe, so any change to a value here needs the
// fixture files changed as well. The verdict, the combo and the blows are left unset, which gives
// the form saved before they existed.
Replay LevelReplay(const std::string& name, const std::string& level) {
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  Replay replay;
  replay.name = name;
  replay.levelName = level;
  replay.difficulty = Difficulty::Hard;
  // Floats with many digits, such as 12.345678, show whether the writer keeps enough of them to
  // read the same value back. The spawn and the snapshot below share one id.
  replay.beatSpawns = {RecordedBeatSpawn{
      BeatSpawnInfo{{SpawnInfo{"Enemies/Kappa_fast", true, 0.5f, 0.5f, BonusType::Health, 1, id}}}, 12.345678f}};
  replay.actions = {
      RecordedAction{ActionDirection::Left, 12.5f, ActionSnapshot{-2.5f, {{id, -1.2345679f}}}, std::nullopt,
                     std::nullopt},
      RecordedAction{ActionDirection::Up, 13.0001f, ActionSnapshot{}, std::nullopt, std::nullopt}};
  // Null and None are separate steps and are written as such, so both are in the list.
  replay.minibossSteps = {
      MinibossSteps{{MinibossStep::Jump, MinibossStep::Armor, MinibossStep::Null, MinibossStep::None}}};
  return replay;
}

// The C calendar counts years from 1900 and months from 0, so March 2026 becomes tm_year 126 and
// tm_mon 2. The other fields stay zero.
std::tm At(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

TEST_F(ReplayFolder, SavedFilesAreTheGamesRecordFormByteForByte) {
  ASSERT_EQ(ReplayStore::Save(LevelReplay("03-07-2026_4-05", "Level 1"), false), ReplaySave::Saved);
  EXPECT_EQ(Files::ReadText(ReplayStore::Folder() / "replay_03-07-2026_4-05.xml"), Fixture("replay.xml"));

  // A custom run without level, spawns, actions or steps: its fixture fixes how unset members are
  // written.
  Replay custom;
  custom.name = "custom run";
  custom.isCustom = true;
  custom.difficulty = Difficulty::Terror;
  ASSERT_EQ(ReplayStore::Save(custom, false), ReplaySave::Saved);
  EXPECT_EQ(Files::ReadText(ReplayStore::Folder() / "replay_custom run.xml"), Fixture("replay_custom.xml"));

  // Comparing the bytes covers the writer. Reading the file back and comparing the whole replay
  // covers the reader, including the exact float values.
  const auto back = ReplayStore::LoadFile(ReplayStore::PathFor("03-07-2026_4-05"));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, LevelReplay("03-07-2026_4-05", "Level 1"));
}

// Each action's verdict and combo, and the blows taken, are added elements: a
// file holding them is the fixture byte for byte, an older build reads it (and
// skips them), and a file saved before them reads with none, so its replay
// judges again.
TEST_F(ReplayFolder, VerdictsCombosAndBlowsAreAddedElementsOlderReadersSkip) {
  // One action is on the beat and the other is not, so the file must hold a false verdict as well
  // as a true one. A writer that left out false would not match the fixture.
  Replay judged = LevelReplay("03-07-2026_4-06", "Level 1");
  (*judged.actions)[0].onBeat = true;
  (*judged.actions)[0].combo = 4;
  (*judged.actions)[1].onBeat = false;
  (*judged.actions)[1].combo = 5;
  judged.hits = {RecordedHit{12.75f, false, 1, 1}};
  ASSERT_EQ(ReplayStore::Save(judged, false), ReplaySave::Saved);
  const std::string text = Files::ReadText(ReplayStore::PathFor("03-07-2026_4-06")).value_or("");
  EXPECT_EQ(text, Fixture("replay_kept_judgement.xml"));
  EXPECT_EQ(ReplayStore::LoadFile(ReplayStore::PathFor("03-07-2026_4-06")), judged);

  platform::XmlError error;
  // The layout of a replay before they were kept, as an older build reads it.
  const auto seenByOlder = platform::ReadXml<older::Replay>(text, &error);
  ASSERT_TRUE(seenByOlder) << error.Message();
  ASSERT_TRUE(seenByOlder->actions);
  ASSERT_EQ(seenByOlder->actions->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const RecordedAction& now = (*judged.actions)[i];
    const older::RecordedAction& then = (*seenByOlder->actions)[i];
    EXPECT_EQ(static_cast<int>(then.direction), static_cast<int>(now.direction));
    // An exact comparison is right here: both sides are the same float, one of them written out
    // and read again.
    EXPECT_EQ(then.time, now.time);
    EXPECT_EQ(then.snapshot.playerX, now.snapshot.playerX);
    ASSERT_EQ(then.snapshot.positions.size(), now.snapshot.positions.size());
  }
  ASSERT_TRUE(seenByOlder->minibossSteps);
  // The list of steps is complete too, so the added elements have not cost the older reader what
  // it does know.
  EXPECT_EQ(seenByOlder->minibossSteps->size(), judged.minibossSteps->size());

  const auto saved = platform::ReadXml<Replay>(Fixture("replay.xml"));
  ASSERT_TRUE(saved && saved->actions);
  // The test is whether the optionals hold anything, not what they hold: a verdict of false or a
  // combo of 0 would fail it too. Absent is what tells a replay to judge again.
  for (const RecordedAction& action : *saved->actions) EXPECT_FALSE(action.onBeat || action.combo);
  EXPECT_FALSE(saved->hits);
}

TEST_F(ReplayFolder, ANameWithPathPartsStaysInsideTheReplaysFolder) {
  // Covers climbing out with "..", both kinds of slash, an absolute path and an empty name. Each
  // has to end up as a file directly in the replays folder.
  for (const std::string name : {"../../escape", "a/b", "..", "x\\y", "/etc/passwd", ""}) {
    const fs::path path = ReplayStore::PathFor(name);
    EXPECT_EQ(path.parent_path(), ReplayStore::Folder()) << name;
    Replay replay;
    replay.name = name;
    // Overwriting is allowed because different names may come out as the same file name once they
    // are made fit for one.
    ASSERT_EQ(ReplayStore::Save(replay, true), ReplaySave::Saved) << name;
    EXPECT_TRUE(Files::Exists(path)) << name;
  }
  // Nothing was written beside the folder or above the data folder.
  EXPECT_FALSE(Files::Exists(temp.path() / "escape.xml"));
  EXPECT_FALSE(Files::Exists(temp.path() / "data" / "replay_escape.xml"));
  // The only folder in the temporary one is "data", and the only one in that is the replays
  // folder, so no name has created a folder of its own.
  EXPECT_EQ(Files::ListFolders(temp.path()).size(), 1u);
  EXPECT_EQ(Files::ListFolders(temp.path() / "data").size(), 1u);
}

TEST_F(ReplayFolder, AReplayIsNeverReplacedWithoutBeingAllowedTo) {
  ASSERT_EQ(ReplayStore::Save(LevelReplay("mine", "Level 1"), false), ReplaySave::Saved);
  // The text is kept so that the refused save can be shown to have left the file untouched. The
  // second replay names another level, so a replacement could not go unnoticed.
  const auto before = Files::ReadText(ReplayStore::PathFor("mine"));
  std::string error;
  EXPECT_EQ(ReplayStore::Save(LevelReplay("mine", "Level 2"), false, &error), ReplaySave::NameTaken);
  // The message has to name the replay that is in the way.
  EXPECT_NE(error.find("mine"), std::string::npos);
  EXPECT_EQ(Files::ReadText(ReplayStore::PathFor("mine")), before);
  EXPECT_EQ(ReplayStore::Save(LevelReplay("mine", "Level 2"), true), ReplaySave::Saved);
  EXPECT_EQ(ReplayStore::LoadFile(ReplayStore::PathFor("mine"))->levelName, "Level 2");
}

TEST_F(ReplayFolder, TheDefaultNameAndItsSuffixWhenTheMinuteIsTaken) {
  struct Case {
    std::tm at;
    const char* name;
  };
  // The name is month-day-year and a 12-hour clock without morning or afternoon, so 4:05 and 16:05
  // come out alike. Midnight is written as 12-00, hours have no leading zero and minutes always
  // have two digits.
  for (const Case& c : {Case{At(2026, 3, 7, 4, 5), "03-07-2026_4-05"}, Case{At(2026, 3, 7, 16, 5), "03-07-2026_4-05"},
                        Case{At(2026, 12, 31, 0, 0), "12-31-2026_12-00"},
                        Case{At(2026, 1, 2, 12, 59), "01-02-2026_12-59"},
                        Case{At(2027, 10, 11, 23, 9), "10-11-2027_11-09"}}) {
    EXPECT_EQ(ReplayStore::DefaultName(c.at), c.name);
  }
  // Morning, afternoon and the same minute again: three saves, three files.
  for (const std::tm& at : {At(2026, 3, 7, 4, 5), At(2026, 3, 7, 16, 5), At(2026, 3, 7, 16, 5)}) {
    // The free name depends on the files already there, so each replay is saved before the next
    // name is asked for. The afternoon save finds the morning's name taken and gets _2, and the
    // repeat gets _3.
    Replay replay = LevelReplay(ReplayStore::FreeDefaultName(at), "Level 1");
    ASSERT_EQ(ReplayStore::Save(replay, false), ReplaySave::Saved);
  }
  for (const char* name : {"03-07-2026_4-05", "03-07-2026_4-05_2", "03-07-2026_4-05_3"}) {
    EXPECT_TRUE(ReplayStore::Exists(name)) << name;
  }
}

TEST_F(ReplayFolder, LoadingSkipsWhatDoesNotReadAndListsOnlyTheLevelsOwnRuns) {
  ReplayLibrary::LoadReplays();
  EXPECT_TRUE(ReplayLibrary::Loaded().empty());  // no folder yet: no replays

  ASSERT_EQ(ReplayStore::Save(LevelReplay("first", "Level 1"), false), ReplaySave::Saved);
  ASSERT_EQ(ReplayStore::Save(LevelReplay("other", "Level 2"), false), ReplaySave::Saved);
  ASSERT_EQ(ReplayStore::Save(LevelReplay("second", "Level 1"), false), ReplaySave::Saved);
  Replay custom;  // a custom run carrying a level name is still never listed
  custom.name = "custom";
  custom.isCustom = true;
  custom.levelName = "Level 1";
  ASSERT_EQ(ReplayStore::Save(custom, false), ReplaySave::Saved);
  // Two files carry a replay's name but do not read: this one is cut off inside a tag, the next is
  // well formed but has a difficulty that does not exist. The text file is valid inside but is not
  // named like a replay.
  ASSERT_TRUE(Files::WriteAtomic(ReplayStore::Folder() / "replay_broken.xml", "<Replay><name>x</nam"));
  ASSERT_TRUE(Files::WriteAtomic(ReplayStore::Folder() / "replay_wrong.xml",
                                 "<Replay><difficulty>Impossible</difficulty></Replay>"));
  ASSERT_TRUE(Files::WriteAtomic(ReplayStore::Folder() / "notes.txt", "<Replay />"));

  ReplayLibrary::LoadReplays();
  // Three level runs and the custom one are loaded. The custom run is kept in the library and
  // drops out only when runs are listed for a level.
  EXPECT_EQ(ReplayLibrary::Loaded().size(), 4u);
  std::vector<std::string> names;
  for (const Replay& replay : ReplayLibrary::ReplaysForLevel("Level 1")) names.push_back(replay.name.value_or(""));
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(ReplayLibrary::ReplaysForLevel("Level 9").empty());
}

}  // namespace
}  // namespace bb
