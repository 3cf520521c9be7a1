// The song browser: the desktop's drives, the song files of its extensions
// (compared exactly), the search text and the name order, the stored folder
// of the last chosen file, and climbing up to the drive list.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "meta/file_browser.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/presentation.h"
#include "platform/prefs.h"
#include "platform/ui/ui_input.h"
#include "audio/menu_audio.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is on disk when this
// returns. One letter is enough, as the tests look at names and never play the files.
void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

TEST(SongSearch, MatchesAsARegularExpressionWithoutCaseAndAsPlainTextWhenItIsNone) {
  struct Case {
    const char* name;
    const char* search;
    bool matches;
  };
  // A search may match anywhere in the name, so "rock" finds the middle, while ^ and $ tie it to
  // the ends. The empty search matches everything, which is how the browser's filter is cleared.
  const Case cases[] = {
      {"Artist - Rock Song", "rock", true},
      {"Artist - Rock Song", "ROCK", true},
      {"Artist - Rock Song", "^artist.*song$", true},
      {"Artist - Rock Song", "jazz", false},
      {"Artist - Rock Song", "", true},
      // Not valid expressions: found as the text they are.
      {"Best of [Live", "[live", true},
      {"Best of Live", "[live", false},
      {"Track (remix", "(REMIX", true},
      {"Track remix", "(remix", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesSearch(c.name, c.search), c.matches) << c.name << " / " << c.search;
  }
}

TEST(SongFolder, ListsSubFoldersAndOnlyTheFilesOfTheExactExtensions) {
  test::TempFolder folder{"browse"};
  fs::create_directory(folder / "Albums");
  for (const char* name : {"b.mp3", "A.MP3", "c.flac", "notes.txt", "d.mp3"}) Touch(folder / name);
  std::vector<std::string> folders, files;
  // The results are full paths, not bare names, and the error text is optional: a null pointer is
  // accepted.
  ASSERT_TRUE(ListSongFolder(folder.path().string(), {".mp3"}, &folders, &files, nullptr));
  EXPECT_EQ(folders, std::vector<std::string>{(folder / "Albums").string()});
  EXPECT_EQ(files, (std::vector<std::string>{(folder / "b.mp3").string(), (folder / "d.mp3").string()}));
  folders.clear();
  files.clear();
  std::string error;
  // A folder that cannot be read gives false and a message, so a caller can tell it from an empty
  // one.
  EXPECT_FALSE(ListSongFolder((folder / "gone").string(), {".mp3"}, &folders, &files, &error));
  EXPECT_FALSE(error.empty());
}

TEST(DesktopDrives, RootHomeMusicFolderAndMountedMediaEachOnce) {
  test::TempFolder home{"home"};
  test::TempFolder media{"media"};
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Tunes");
  // $HOME in this file must become the home folder passed to DesktopDrives, not the home of
  // whoever runs the test.
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# made by a desktop\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
  fs::create_directories(media / "USB STICK");
  fs::create_directories(media / "CARD");
  const char* saved = std::getenv("XDG_MUSIC_DIR");
  // Copied into a string because the pointer from getenv may not survive the change to the
  // environment. The variable is then removed so that the machine's own music folder cannot enter
  // the result.
  const std::string keep = saved ? saved : "";
  unsetenv("XDG_MUSIC_DIR");
  // The media folder is passed twice and next to one that does not exist: its contents must still
  // appear once, and the missing one is skipped. Media follow the fixed folders in name order,
  // CARD before USB STICK, though created the other way round.
  const auto drives =
      DesktopDrives(home.path().string(), (home / ".config").string(), {media.path().string(), media.path().string(), "/no/such/media"});
  EXPECT_EQ(drives, (std::vector<std::string>{"/", home.path().string(), (home / "Tunes").string(),
                                              (media / "CARD").string(), (media / "USB STICK").string()}));
  // Without the desktop's file: the home's Music folder, when there is one.
  fs::remove(home / ".config" / "user-dirs.dirs");
  // With neither the file nor a Music folder the list stops at the home; no folder is named that
  // is not there.
  EXPECT_EQ(DesktopDrives(home.path().string(), (home / ".config").string(), {}),
            (std::vector<std::string>{"/", home.path().string()}));
  fs::create_directories(home / "Music");
  EXPECT_EQ(DesktopDrives(home.path().string(), (home / ".config").string(), {}).back(), (home / "Music").string());
  // When the variable was not set to begin with, leaving it unset is already the old state.
  if (saved) setenv("XDG_MUSIC_DIR", keep.c_str(), 1);
}

class FileBrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetStderr(false);
    platform::Localization::Configure();
    platform::Localization::SwitchLanguage("EN");
    engine_.CreateObject("MenuAudio")->AddComponent<MenuAudio>();
    engine_.RegisterScene("Browse", [](platform::Engine&) {});
    engine_.LoadScene("Browse");
    fs::create_directories(root_ / "Music" / "Rock");
    for (const char* name : {"b song.mp3", "A song.MP3", "c song.mp3", "cover.png"}) Touch(root_ / "Music" / name);
  }
  void TearDown() override {
    // The browser stores its folder in the preferences, where the next test's browser would
    // otherwise start.
    platform::Prefs::DeleteAll();
    platform::Log::SetStderr(true);
  }
  FileBrowser& Open(std::vector<std::string>* chosen) {
    // The callback keeps the pointer, so the caller's vector has to outlive the last click on an
    // entry.
    FileBrowser* browser = FileBrowser::Open(engine_, [chosen](const std::string& path) { chosen->push_back(path); });
    const std::string drive = root_.path().string();
    // Replaced before a frame runs, because the browser must read its drives through this function
    // and not from the machine. The path is captured by value, since the local is gone when the
    // function is called.
    browser->readDrives = [drive] { return std::vector<std::string>{drive}; };
    Settle();
    return *browser;
  }
  // The entries come one a frame.
  void Settle() { engine_.StepFrames(12); }

  // Members are destroyed in reverse order: the presentation before the engine it refers to, and
  // the folder last.
  test::TempFolder root_{"drive"};
  platform::Engine engine_{std::make_unique<platform::HeadlessBackend>(1.0 / 60.0)};
  platform::Presentation presentation_{engine_};
};

TEST_F(FileBrowserTest, OpensAtTheDrivesGoesDownAndUpAndReportsTheChosenFile) {
  std::vector<std::string> chosen;
  FileBrowser& browser = Open(&chosen);
  ASSERT_TRUE(browser.atDriveList);
  EXPECT_EQ(browser.ShownFolderNames(), std::vector<std::string>{root_.path().string()});
  browser.ClickFolder(0);
  // Each move needs its own wait, because a click takes an index into entries that are still being
  // filled in.
  Settle();
  browser.ClickFolder(0);  // Music
  Settle();
  EXPECT_EQ(browser.currentDirectory, (root_ / "Music").string());
  EXPECT_EQ(browser.ShownFolderNames(), std::vector<std::string>{"Rock"});
  // Both cases of the game's extension; no other file.
  EXPECT_EQ(browser.ShownFileNames(), (std::vector<std::string>{"A song.MP3", "b song.mp3", "c song.mp3"}));
  browser.ClickFile(1);
  EXPECT_EQ(chosen, std::vector<std::string>{(root_ / "Music" / "b song.mp3").string()});
  // Choosing a file is what stores its folder. The climb to the drive list below leaves the key
  // alone, so the second browser still opens in Music.
  EXPECT_EQ(platform::Prefs::GetString(FileBrowser::kDirectoryKey), (root_ / "Music").string());
  browser.Up();
  Settle();
  EXPECT_EQ(browser.currentDirectory, root_.path().string());
  // The drive folder has a parent on disk, but being one of the listed drives ends the climb.
  browser.Up();  // the drive itself: back to the drive list
  Settle();
  EXPECT_TRUE(browser.atDriveList);
  // Escape closes it; opened again, it is in the folder of the last chosen file.
  engine_.input().Tap("Escape");
  engine_.StepFrames(3);
  EXPECT_EQ(FileBrowser::Current(), nullptr);
  FileBrowser& again = Open(&chosen);
  EXPECT_FALSE(again.atDriveList);
  EXPECT_EQ(again.currentDirectory, (root_ / "Music").string());
}

TEST_F(FileBrowserTest, AStoredFolderThatIsGoneStartsAtTheDrives) {
  // This folder is never created, as if its drive had been taken out since the last choice.
  platform::Prefs::SetString(FileBrowser::kDirectoryKey, (root_ / "unplugged").string());
  std::vector<std::string> chosen;
  EXPECT_TRUE(Open(&chosen).atDriveList);
}

TEST_F(FileBrowserTest, TheSearchHidesEntriesAndTheNameOrderKeepsTheFocusOnItsEntry) {
  std::vector<std::string> chosen;
  platform::Prefs::SetString(FileBrowser::kDirectoryKey, (root_ / "Music").string());
  FileBrowser& browser = Open(&chosen);
  ASSERT_TRUE(browser.entriesComplete());
  // The bar makes two alternatives, and case is ignored, so "B SONG" finds "b song.mp3".
  browser.Search("B SONG|c song");
  EXPECT_EQ(browser.ShownFileNames(), (std::vector<std::string>{"b song.mp3", "c song.mp3"}));
  // A hidden entry stays in fileEntries and is only switched off, so under a search these indexes
  // differ from those of the shown names.
  EXPECT_FALSE(browser.fileEntries[0]->gameObject().activeSelf());
  browser.Search("");
  // Listing order puts "A song.MP3" first (upper case before lower); one more file makes the orders differ.
  Touch(root_ / "Music" / "Zed.mp3");
  browser.Refresh();
  Settle();
  EXPECT_EQ(browser.ShownFileNames(), (std::vector<std::string>{"A song.MP3", "Zed.mp3", "b song.mp3", "c song.mp3"}));
  // In the listing order "Z" sorts before the lower case "b", which puts Zed.mp3 at index 1. Sort
  // then ignores case and moves it to the end.
  platform::Button* zed = browser.fileEntries[1];
  platform::UiInput::Current()->SetSelected(zed);
  browser.Sort();
  EXPECT_EQ(browser.ShownFileNames(), (std::vector<std::string>{"A song.MP3", "b song.mp3", "c song.mp3", "Zed.mp3"}));
  engine_.StepFrames(1);
  // The focus follows the button, not the position: the same object has to stay selected after the
  // move.
  EXPECT_EQ(platform::UiInput::Current()->selected(), zed);
  // Moving up goes to the entry shown above it; a click still picks the file it shows.
  engine_.input().Tap("UpArrow");
  engine_.StepFrames(3);
  ASSERT_NE(platform::UiInput::Current()->selected(), nullptr);
  // Had the navigation kept the listing order, the entry above Zed.mp3 would have been "A
  // song.MP3".
  EXPECT_EQ(static_cast<platform::Button*>(platform::UiInput::Current()->selected())->text, "c song.mp3");
  zed->onClick.Invoke();
  EXPECT_EQ(chosen.back(), (root_ / "Music" / "Zed.mp3").string());
}

}  // namespace
}  // namespace bb
