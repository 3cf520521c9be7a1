// The main menu and the level list, played through their scenes: locks by the
// player's level, the one-second selection lock, the difficulty's enemy set,
// the next-level key, and coming back to the level played.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "combat/ability_manager.h"
#include "combat/ability_shop.h"
#include "progress/experience_store.h"
#include "meta/level_list_screen.h"
#include "meta/replay.h"
#include "meta/run_title.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/presentation.h"
#include "platform/screen.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_input.h"
#include "play/level_manager.h"
#include "play/menu_audio.h"
#include "play/scene_names.h"
#include "meta/front_end.h"
#include "shell/menus.h"
#include "shell/init.h"
#include "platform/localization.h"
#include "shell/region_lookup.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

using platform::Engine;

class MenusTest : public testing::Test {
 protected:
  void SetUp() override {
    // The resources folder is shared by the whole process, so the old one is kept here and put
    // back in TearDown. The tests read the game's real data files from the source tree.
    saved_ = platform::Paths::ResourcesFolder();
    platform::Paths::SetResourcesFolder(std::filesystem::path(BB_SOURCE_DIR) / "data");
    platform::Log::SetStderr(false);
    platform::Localization::Configure();
    platform::Localization::SwitchLanguage("EN");
    ExampleVi::keepLog = true;  // the start scene would switch the log off in a release build
    // This memory and the pick live outside any engine and would carry one test's choice into the
    // next, so they are cleared both before and after.
    FrontEnd::memory() = {};
    FrontEnd::ForgetPick();
    // A silent menu audio, so the scenes do not render the menu theme.
    engine_.CreateObject("MenuAudio")->AddComponent<MenuAudio>();
    Menus::Register(engine_);
  }
  void TearDown() override {
    platform::Paths::SetResourcesFolder(saved_);
    platform::Prefs::DeleteAll();
    platform::Log::SetStderr(true);
    FrontEnd::memory() = {};
    FrontEnd::ForgetPick();
  }
  LevelListScreen& OpenList() {
    engine_.LoadScene(scenes::kMetaGame);
    // Six frames of 1/60 s make 0.1 s.
    engine_.StepFrames(6);  // past the start selection's 0.05 s
    // Every call loads the scene anew, so a test that calls this twice has to go on with the
    // latest reference.
    auto* screen = engine_.Find("LevelList")->GetComponent<LevelListScreen>();
    return *screen;
  }
  // Past the one-second selection lock.
  void WaitOutLock() { engine_.StepFrames(70); }

  Engine engine_{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
  platform::Presentation presentation_{engine_};
  std::filesystem::path saved_;
};

TEST_F(MenusTest, APlayerOfLevelThreeSeesTheFirstTwoLevelsOpenAndTheRestLocked) {
  platform::Prefs::SetInt(ExperienceStore::kKey, 110);  // level 3
  LevelListScreen& list = OpenList();
  // Asserted, not just expected, because the checks below index into the entries.
  ASSERT_EQ(list.entries.size(), 5u);
  for (LevelEntry* entry : list.entries) {
    // A level opens at exactly its required level, so the comparison includes 3 itself.
    const bool open = entry->level.requiredLevel <= 3;
    EXPECT_EQ(entry->locked(), !open) << entry->level.leaderboardName;
    EXPECT_EQ(entry->button->usable, open) << entry->level.leaderboardName;
    EXPECT_EQ(entry->requiredLabel->text, "Level " + std::to_string(entry->level.requiredLevel));
    EXPECT_EQ(entry->lockLabel->text, "Locked");
    EXPECT_EQ(entry->button->text.find("#!#"), std::string::npos);
  }
  EXPECT_EQ(list.entries[1]->button->text, "Copper Rain");
  EXPECT_EQ(list.playerLevelLabel->text, "Level 3");
  // 110 is the very start of level 3, which runs to 170: 0 of 60 points.
  EXPECT_EQ(list.progressLabel->text, "0/60");
  EXPECT_EQ(list.chosen.leaderboardName, "lantern_steps") << "the first entry is chosen at start";
  EXPECT_EQ(list.tempoLabel->text, "Tempo: 92 BPM");
}

TEST_F(MenusTest, TheRunIsTitledWithItsLevelAndDifficultyInThePlayersLanguage) {
  // A level number from 1 up takes the level's name in the current language. Number 0 goes with a
  // path instead, and the title is then the file's own name with its extension, the same in any
  // language.
  EXPECT_EQ(RunTitle::Text(1, "", Difficulty::Hard), "Lantern Steps · Hard");
  EXPECT_EQ(RunTitle::Text(0, "/music/My Song.mp3", Difficulty::Relax), "My Song.mp3 · Relax");
  platform::Localization::SwitchLanguage("DE");
  EXPECT_EQ(RunTitle::Text(5, "", Difficulty::Terror), "Sturm über den Dächern · Terror");
  RunTitle::Add(engine_, 2, "", Difficulty::Normal);
  EXPECT_EQ(engine_.Find("RunTitle")->GetComponent<platform::Label>()->text, "Kupferregen · Normal");
}

TEST_F(MenusTest, TheTabletShowsThePlayersLevelExperienceAndRunStatistics) {
  platform::Prefs::SetInt(ExperienceStore::kKey, 120);  // level 3, 10 into it, the next at 170
  platform::Prefs::SetInt(ExperienceStore::StatKey(StatKind::GameWins), 4);
  platform::Prefs::SetInt(ExperienceStore::StatKey(StatKind::MobsAll), 250);
  platform::Prefs::SetInt(ExperienceStore::StatKey(StatKind::BeatCombo), 31);
  // 3909 s are one hour, 5 minutes and 9 seconds. The 0.7 is dropped; rounding would show 1:05:10.
  platform::Prefs::SetFloat(ExperienceStore::kPlayTimeKey, 3909.7f);
  LevelListScreen& list = OpenList();
  // What this session reported and has not yet written shows too.
  ASSERT_NE(ExperienceStore::Instance, nullptr);
  // Enemies add up, 250 stored and 2 reported making 252, while a combo of 12 stays below the
  // stored best of 31.
  ExperienceStore::Instance->ReportStat(StatKind::MobsAll, 2);
  ExperienceStore::Instance->ReportStat(StatKind::BeatCombo, 12);
  EXPECT_FALSE(list.tablet->activeSelf());
  list.OnTabletButton();
  EXPECT_TRUE(list.tablet->activeSelf());
  // The tablet opens on its second page, the profile; only one of the three pages is active at a
  // time.
  EXPECT_TRUE(list.pages[1]->activeSelf());
  EXPECT_EQ(list.profileLabel->text,
            "Player level: 3\nExperience: 120\nNext level at: 170\n\nRuns won: 4\nRuns lost: 0\nTime played: 1:05:09");
  const std::string& stats = list.profileStatsLabel->text;
  // Searching backwards from position 0 can only match at the start, so this asks that the text
  // begins with the enemies line.
  EXPECT_EQ(stats.rfind("Enemies defeated: 252\n", 0), 0u) << stats;
  EXPECT_NE(stats.find("Best combo: 31\n"), std::string::npos) << stats;
  EXPECT_NE(stats.find("Best score: 0"), std::string::npos) << stats;
  EXPECT_TRUE(list.profileStatsLabel->gameObject().activeInHierarchy());
  // In another language, the same numbers under that language's words.
  platform::Localization::SwitchLanguage("RU");
  // The labels change with the language while the tablet stays open; nothing is pressed between
  // the switch and this check.
  EXPECT_NE(list.profileLabel->text.find("Побед: 4"), std::string::npos) << list.profileLabel->text;
  EXPECT_NE(list.profileStatsLabel->text.find("Побеждено врагов: 252"), std::string::npos);
  list.OnTabletGallery();
  EXPECT_TRUE(list.pages[2]->activeSelf());
  EXPECT_FALSE(list.pages[1]->activeSelf());
  EXPECT_FALSE(list.pages[0]->activeSelf());
  list.OnTabletBackButton();
  EXPECT_FALSE(list.tablet->activeSelf());
}

TEST_F(MenusTest, TheGamepadSwitchGoesOffWhenNoPadIsConnected) {
  platform::Prefs::SetString("Gamepad", "true");
  OpenList();
  EXPECT_EQ(platform::Prefs::GetString("Gamepad"), "false");
  platform::Prefs::SetString("Gamepad", "true");
  // A queued event takes effect in a frame, so one step has to pass before the list starts and
  // looks for a pad.
  engine_.input().QueueGamepadAdded(3, "Test Pad");
  engine_.StepFrames(1);
  // Captured only from here, so the pad's name must be logged by the second start of the list.
  platform::LogCapture log;
  OpenList();
  EXPECT_EQ(platform::Prefs::GetString("Gamepad"), "true");
  EXPECT_TRUE(log.Contains("Gamepad: Test Pad"));
  // With no request at all the fallback is true and the check fails, so the list must really have
  // asked for a hidden pointer.
  EXPECT_FALSE(platform::Screen::TakeRequest().cursorVisible.value_or(true)) << "the pointer hides";
}

TEST_F(MenusTest, ASecondClickWithinASecondChangesNothing) {
  platform::Prefs::SetInt(ExperienceStore::kKey, 110);
  LevelListScreen& list = OpenList();
  WaitOutLock();
  list.entries[1]->button->onClick.Invoke();
  // Half a second: inside the lock that the accepted click started.
  engine_.StepFrames(30);
  list.entries[0]->button->onClick.Invoke();
  EXPECT_EQ(list.chosen.leaderboardName, "copper_rain");
  EXPECT_TRUE(list.entries[1]->marker->activeSelf());
  EXPECT_FALSE(list.entries[0]->marker->activeSelf()) << "not even the highlight moves";
  EXPECT_EQ(list.levelNameLabel->text, "Copper Rain");
  // Seventy more frames are over a second even when counted from the ignored click, so the next
  // click is accepted whether or not that one restarted the lock.
  WaitOutLock();
  list.entries[0]->button->onClick.Invoke();
  EXPECT_EQ(list.chosen.leaderboardName, "lantern_steps");
  EXPECT_TRUE(list.entries[0]->marker->activeSelf());
  EXPECT_FALSE(list.entries[1]->marker->activeSelf());
}

TEST_F(MenusTest, HardPlaysTheHardSetAndRelaxTheNormalOne) {
  for (const Difficulty d : {Difficulty::Hard, Difficulty::Relax}) {
    LevelListScreen& list = OpenList();
    // The toggles stand in the order of the Difficulty values, so the value serves as the index.
    list.difficultySelector->toggles[static_cast<int>(d)]->SetOn(true);
    EXPECT_EQ(list.difficultySelector->difficulty, d);
    EXPECT_EQ(list.difficultySelector->label->text,
              platform::Localization::Get(DifficultySelector::kDescriptionKeys[static_cast<int>(d)]));
    list.OnPlayButton();
    ASSERT_TRUE(FrontEnd::Pick());
    // Picks count levels from 1 while the list's entries count from 0: entry 0 is level 1.
    EXPECT_EQ(FrontEnd::Pick()->level, 1);
    EXPECT_EQ(FrontEnd::Pick()->difficulty, d);
    EXPECT_EQ(LevelManager::Instance->enemySetPath,
              d == Difficulty::Hard ? "level1_enemy_set_hard.xml" : "level1_enemy_set.xml");
    // Without this the second round could pass on the pick left by the first.
    FrontEnd::ForgetPick();
  }
}

TEST_F(MenusTest, SelectorTogglesOnlyTheChosenDifficultyAndKeepsAnOutOfRangeValueAlone) {
  LevelListScreen& list = OpenList();
  DifficultySelector& selector = *list.difficultySelector;
  selector.SetDifficulty(Difficulty::Terror);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(selector.toggles[i]->isOn(), i == 3);
  const std::string shown = selector.label->text;
  // 7 lies outside the four toggles and descriptions. The value is kept, but nothing may be looked
  // up with it, so the label and the toggles stay as Terror left them.
  selector.SetDifficulty(static_cast<Difficulty>(7));
  EXPECT_EQ(static_cast<int>(selector.difficulty), 7);
  EXPECT_EQ(selector.label->text, shown);
  EXPECT_TRUE(selector.toggles[3]->isOn());
  // Switching a toggle off chooses it too.
  selector.toggles[3]->SetOn(false);
  EXPECT_EQ(selector.difficulty, Difficulty::Terror);
  EXPECT_TRUE(selector.toggles[3]->isOn());
}

TEST_F(MenusTest, TheLastEntryKeepsTheNextLevelKeyOfTheChoiceBefore) {
  // Enough experience to open the entries this test clicks.
  platform::Prefs::SetInt(ExperienceStore::kKey, 100000);
  LevelListScreen& list = OpenList();
  // The key names the entry after the chosen one: entry 0 was chosen at start, so it is entry 1's.
  EXPECT_EQ(LevelManager::Instance->nextLevelKey, "copper_rain");
  WaitOutLock();
  list.entries[3]->button->onClick.Invoke();
  EXPECT_EQ(LevelManager::Instance->nextLevelKey, "skyline_rush");
  WaitOutLock();
  // No entry follows this one, so choosing it writes no new key. The one left from entry 3 happens
  // to name the last level itself.
  list.entries[4]->button->onClick.Invoke();
  EXPECT_EQ(list.chosen.leaderboardName, "skyline_rush");
  EXPECT_EQ(LevelManager::Instance->nextLevelKey, "skyline_rush");
}

// After a run the menus are built again in a fresh engine: the level list
// chooses the level played, with its difficulty.
TEST_F(MenusTest, ComingBackFromARunReselectsThePlayedLevel) {
  // 260 is exactly where level 5 begins, as the thresholds before it are 50, 110 and 170.
  platform::Prefs::SetInt(ExperienceStore::kKey, 260);  // level 5: three levels open
  {
    LevelListScreen& list = OpenList();
    WaitOutLock();
    list.entries[2]->button->onClick.Invoke();
    list.difficultySelector->SetDifficulty(Difficulty::Hard);
    list.OnPlayButton();
    engine_.StepFrames(10);
    // Playing ends the menus: the pick is left behind for whoever runs the level, and the engine
    // asks to quit.
    EXPECT_TRUE(engine_.quitRequested());
    ASSERT_TRUE(FrontEnd::Pick());
    EXPECT_EQ(FrontEnd::Pick()->level, 3);
  }
  // The new engine shares no objects with the first one, so the level and difficulty it shows can
  // only come from what is kept outside the engines.
  Engine again(std::make_unique<platform::HeadlessBackend>(1.0 / 60.0));
  again.CreateObject("MenuAudio")->AddComponent<MenuAudio>();
  Menus::Register(again);
  again.LoadScene(scenes::kMetaGame);
  again.StepFrames(6);
  auto& list = *again.Find("LevelList")->GetComponent<LevelListScreen>();
  EXPECT_EQ(list.chosen.leaderboardName, "neon_alley");
  EXPECT_TRUE(list.entries[2]->marker->activeSelf());
  EXPECT_FALSE(list.entries[0]->marker->activeSelf());
  EXPECT_EQ(list.difficultySelector->difficulty, Difficulty::Hard);
  EXPECT_TRUE(list.difficultySelector->toggles[2]->isOn());
}

// The chosen level's saved runs (never a custom run's), watched on their own
// difficulty through the list's Play; the list clears the replay on its next start.
TEST_F(MenusTest, TheReplayPanelWatchesTheChosenLevelsReplayOnItsDifficulty) {
  test::TempFolder folder{"list_replays"};
  const auto previous = platform::Paths::DataFolder();
  // Replays are saved in the data folder, so it is moved into the temporary one before the first
  // save; the list then sees just these three.
  platform::Paths::SetDataFolder(folder.path() / "data");
  auto replay = [](const char* name, std::optional<std::string> level, bool custom, Difficulty d) {
    Replay r;
    r.name = name;
    r.levelName = std::move(level);
    r.isCustom = custom;
    r.difficulty = d;
    return r;
  };
  ASSERT_EQ(ReplayStore::Save(replay("rain_hard", "copper_rain", false, Difficulty::Hard), false), ReplaySave::Saved);
  ASSERT_EQ(ReplayStore::Save(replay("steps", "lantern_steps", false, Difficulty::Normal), false), ReplaySave::Saved);
  // This run carries the same level name as rain_hard and differs in being custom, so leaving it
  // out shows that the name alone does not decide.
  ASSERT_EQ(ReplayStore::Save(replay("own_song", "copper_rain", true, Difficulty::Terror), false), ReplaySave::Saved);
  platform::Prefs::SetInt(ExperienceStore::kKey, 120);  // level 3: copper_rain open
  {
    LevelListScreen& list = OpenList();
    WaitOutLock();
    list.entries[1]->button->onClick.Invoke();
    list.difficultySelector->SetDifficulty(Difficulty::Relax);
    ASSERT_FALSE(list.replayList->gameObject().activeSelf());
    list.OnReplaysButton();
    ASSERT_TRUE(list.replayList->gameObject().activeSelf());
    // Choosing another level hides the panel.
    WaitOutLock();
    // The panel's runs belong to the level that was chosen when it opened, so a new choice has to
    // close it.
    list.entries[0]->button->onClick.Invoke();
    EXPECT_FALSE(list.replayList->gameObject().activeSelf());
    WaitOutLock();
    list.entries[1]->button->onClick.Invoke();
    list.OnReplaysButton();
    ASSERT_TRUE(list.replayList->gameObject().activeSelf());
    // Of the three saved, "steps" belongs to another level and "own_song" is custom.
    ASSERT_EQ(list.replayList->entries.size(), 1u);
    EXPECT_EQ(list.replayList->entries[0]->text, "rain_hard");
    list.replayList->entries[0]->onClick.Invoke();
    // Clicking an entry only selects it; the panel's Play button starts it.
    list.replayList->playButton->onClick.Invoke();
    ASSERT_TRUE(FrontEnd::Pick());
    EXPECT_EQ(FrontEnd::Pick()->level, 2);
    // The replay was recorded on Hard, and that wins over the Relax set in the selector.
    EXPECT_EQ(FrontEnd::Pick()->difficulty, Difficulty::Hard);
    ASSERT_TRUE(FrontEnd::Pick()->replay);
    EXPECT_EQ(FrontEnd::Pick()->replay->name.value_or(""), "rain_hard");
    EXPECT_TRUE(LevelManager::Instance->replayMode);
    // Watching is no choice of the player's: the list comes back on their own difficulty.
    EXPECT_EQ(FrontEnd::memory().difficulty, Difficulty::Normal);
  }
  // Cleared so that the pick checked at the end must come from the second list's Play.
  FrontEnd::ForgetPick();
  // Back from watching: a fresh engine, as after a run, with the level manager still watching.
  Engine again(std::make_unique<platform::HeadlessBackend>(1.0 / 60.0));
  again.CreateObject("MenuAudio")->AddComponent<MenuAudio>();
  Menus::Register(again);
  again.LoadScene(scenes::kMetaGame);
  again.StepFrames(6);
  auto& list = *again.Find("LevelList")->GetComponent<LevelListScreen>();
  ASSERT_TRUE(LevelManager::Instance);
  // The level manager outlives the first engine with its replay mode on. If the list's start did
  // not clear both the mode and the replay, the player's next own run would be taken for a replay.
  EXPECT_FALSE(LevelManager::Instance->replayMode);
  EXPECT_FALSE(LevelManager::Instance->replay);
  list.OnPlayButton();
  ASSERT_TRUE(FrontEnd::Pick());
  EXPECT_FALSE(FrontEnd::Pick()->replay);
  EXPECT_EQ(FrontEnd::Pick()->difficulty, Difficulty::Normal);
  // Put back before the temporary folder is removed on leaving the test.
  platform::Paths::SetDataFolder(previous);
}

TEST_F(MenusTest, AFreshInstallGoesToTheTimingCheckAndTheMenuKeepsPlayLockedUntilThen) {
  platform::LogCapture log;
  // The start scene looks for a stored InputDelay. None exists here, because TearDown empties the
  // preferences after each test.
  engine_.LoadScene(Init::kSceneName);
  engine_.StepFrames(2);
  EXPECT_EQ(engine_.activeScene(), scenes::kCalibration);
  // The text is matched letter for letter, so it can change only together with the message that is
  // logged.
  EXPECT_TRUE(log.Contains("Firs calibration!"));
  // Goes to the menu directly, past the start scene, to show that the menu guards its own buttons.
  // Settings stays usable so that the player is not stuck.
  engine_.LoadScene(scenes::kLevelSelection);
  engine_.StepFrames(1);
  EXPECT_FALSE(engine_.Find("play")->GetComponent<platform::Button>()->usable);
  EXPECT_FALSE(engine_.Find("own_song")->GetComponent<platform::Button>()->usable);
  EXPECT_TRUE(engine_.Find("settings")->GetComponent<platform::Button>()->usable);
  platform::Prefs::SetFloat("InputDelay", 40);
  engine_.LoadScene(Init::kSceneName);
  engine_.StepFrames(2);
  EXPECT_EQ(engine_.activeScene(), scenes::kLevelSelection);
  EXPECT_TRUE(engine_.Find("play")->GetComponent<platform::Button>()->usable);
  // Once a delay is stored the notice is not built at all, rather than hidden.
  EXPECT_EQ(engine_.Find("needs_calibration"), nullptr);
}

TEST_F(MenusTest, TheMainMenuOpensTheCustomTrackScreenThroughItsCustomEntryAndTheListOnReturn) {
  platform::Prefs::SetFloat("InputDelay", 40);
  engine_.LoadScene(Init::kSceneName);
  engine_.StepFrames(2);
  EXPECT_EQ(engine_.activeScene(), scenes::kLevelSelection);
  // Return on the entry (a click outside a frame would load the scene under its own button).
  platform::UiInput::Current()->SetSelected(engine_.Find("own_song")->GetComponent<platform::Button>());
  // The key is queued and acted on inside the first frame; the second lets the scene change
  // settle.
  engine_.input().QueueKeyDown("Return");
  engine_.StepFrames(2);
  EXPECT_EQ(engine_.activeScene(), scenes::kMetaGameCustom);
  ASSERT_NE(LevelManager::Instance, nullptr);
  EXPECT_TRUE(LevelManager::Instance->customMenuEntered);
  // The scene buttons: Return on Play (it has the focus) opens the level list.
  engine_.input().QueueKeyUp("Return");
  engine_.LoadScene(scenes::kLevelSelection);
  engine_.StepFrames(2);
  EXPECT_EQ(platform::UiInput::Current()->selected(), engine_.Find("play")->GetComponent<platform::Button>());
  engine_.input().QueueKeyDown("Return");
  engine_.StepFrames(2);
  EXPECT_EQ(engine_.activeScene(), scenes::kMetaGame);
}

TEST_F(MenusTest, TheMainMenuOpensTheAbilityShopInThePlayersLanguageAndTheShopLeadsBack) {
  platform::Prefs::SetFloat("InputDelay", 40);
  // Switched before the scene loads, so both the menu's button and the ability manager start out
  // in Russian.
  platform::Localization::SwitchLanguage("RU");
  engine_.LoadScene(scenes::kLevelSelection);
  engine_.StepFrames(2);
  auto* abilities = engine_.Find("abilities")->GetComponent<platform::Button>();
  EXPECT_EQ(abilities->text, "Способности");
  // Chosen with the keys, as a player would (the click loads the shop inside the frame).
  platform::UiInput::Current()->SetSelected(abilities);
  engine_.input().QueueKeyDown("Return");
  engine_.StepFrames(2);
  // Asserted because the lines below use the manager and send keys meant for the shop.
  ASSERT_EQ(engine_.activeScene(), AbilityShop::kName);
  ASSERT_NE(AbilityManager::Instance, nullptr);
  EXPECT_EQ(AbilityManager::Instance->language, "RU");
  // Return is let go and a frame passes before Escape, so the shop sees one key at a time.
  engine_.input().QueueKeyUp("Return");
  engine_.StepFrames(1);
  engine_.input().QueueKeyDown("Escape");  // leaves the shop
  engine_.StepFrames(2);
  EXPECT_EQ(engine_.activeScene(), scenes::kLevelSelection);
}

}  // namespace
}  // namespace bb
