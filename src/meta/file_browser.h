#pragma once
// The song browser: walks the desktop's drives (the file-system root, the home
// folder, the music folder and mounted media) and folders, lists the song
// files of its extensions, filters the shown entries by a search text and
// sorts them by name, remembers the folder of the last chosen file in the
// stored settings ("currentDirectory") and reports the chosen file's path.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/label.h"
#include "platform/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"

namespace bb {

// Where the desktop keeps things a player browses from, each an existing
// folder, once: "/", `home`, the music folder (XDG_MUSIC_DIR in the
// environment, else in `configHome`/user-dirs.dirs, else `home`/Music), and
// every folder under each of `mediaRoots` (the mounted media).
std::vector<std::string> DesktopDrives(const std::string& home, const std::string& configHome,
                                       const std::vector<std::string>& mediaRoots);
// DesktopDrives for this session: $HOME, $XDG_CONFIG_HOME (or ~/.config) and
// /media/$USER, /run/media/$USER, /media, /mnt.
std::vector<std::string> DesktopDrives();

// Whether `name` matches the search text `pattern`, read as a regular
// expression without regard to case; a text that is no valid expression
// matches as plain text (without regard to case too). An empty text matches all.
bool MatchesSearch(const std::string& name, const std::string& pattern);

// A folder's sub-folders and its files whose extension (with the dot) is one
// of `extensions` exactly, each sorted by name. False, with `error` set and the
// lists holding what was read, when the folder cannot be read.
bool ListSongFolder(const std::string& folder, const std::vector<std::string>& extensions,
                    std::vector<std::string>* folders, std::vector<std::string>* files, std::string* error);

class FileBrowser : public platform::Behaviour {
 public:
  static constexpr const char* kDirectoryKey = "currentDirectory";
  static constexpr float kEntryHeight = 60;

  std::vector<std::string> extensions;
  std::string currentDirectory;
  bool atDriveList = true;
  std::vector<std::string> drives;
  std::vector<std::string> folders;  // the sub-folders (or the drives), full paths
  std::vector<std::string> files;    // full paths of the accepted files
  bool navigating = false;
  platform::Event<const std::string&> FileSelected;
  // Told of the chosen file when FileSelected has no listeners.
  std::function<void(const std::string&)> receiver;
  // The drives listed: the desktop's (tests, a build with a fixed library folder set others).
  std::function<std::vector<std::string>()> readDrives = [] { return DesktopDrives(); };

  // Built by Open: the entry containers, their views, the shown folder, the search field.
  platform::GameObject* folderContainer = nullptr;
  platform::GameObject* fileContainer = nullptr;
  platform::ScrollView* folderView = nullptr;
  platform::ScrollView* fileView = nullptr;
  platform::Label* folderLabel = nullptr;
  platform::InputField* searchField = nullptr;
  platform::Widget* defaultSelected = nullptr;      // focused when nothing is
  platform::Widget* emptyFolderSelected = nullptr;  // focused in a folder with nothing to show
  platform::Label* emptyLabel = nullptr;

  std::vector<platform::Button*> folderEntries;  // in folders' order
  std::vector<platform::Button*> fileEntries;    // in files' order
  std::string searchText;
  bool sortedByName = false;  // entries shown in name order (else in listing order)

  // The browser that is open, if any (one at a time).
  static FileBrowser* Current();
  // A browser panel over the current scene (the open one is closed first); `receiver` as above.
  static FileBrowser* Open(platform::Engine& engine, std::function<void(const std::string&)> receiver = {});

  void Refresh();
  void Up();
  void ClickFolder(int index);
  void ClickFile(int index);
  void Close();
  // Shows only the entries whose name matches `text` (MatchesSearch).
  void Search(const std::string& text);
  // Switches between name order and listing order; the focused entry keeps the
  // focus and moving up or down goes through the entries as they are shown.
  void Sort();
  // The shown entries, top to bottom (tests, the log).
  std::vector<std::string> ShownFolderNames() const;
  std::vector<std::string> ShownFileNames() const;
  bool entriesComplete() const { return folderEntries.size() == folders.size() && fileEntries.size() == files.size(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // One entry a frame for the files (or the folders).
  platform::Routine Entries(bool forFiles);
  void DestroyEntries();
  void Layout();
  static std::string EntryName(const std::string& path, bool drive);
  platform::Button* MakeEntry(platform::GameObject* container, const std::string& text);
  std::vector<platform::Button*> Shown(const std::vector<platform::Button*>& entries) const;

  platform::RoutineHandle folderRoutine_, fileRoutine_;
};

}  // namespace bb
