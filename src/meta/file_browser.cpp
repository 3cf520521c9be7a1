/*
 * Lets the player walk through folders and pick a song file. Free functions find the starting
 * places, list a folder and match names; the browser object keeps the current place and rebuilds
 * itself through Refresh whenever that place changes. Refresh reads the paths, then two routines
 * turn them into buttons one per frame, while Layout hides, orders and places the buttons made so
 * far. Search and Sort therefore just change a setting and lay out again, without reading the
 * disk. A clicked file goes to the FileSelected listeners or, if there are none, to the receiver
 * given to Open.
 */
#include "meta/file_browser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "audio/song_formats.h"
#include "meta/menu_widgets.h"
#include "platform/image.h"
#include "platform/localization.h"
#include "platform/localized_text.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui/ui_input.h"
#include "audio/menu_audio.h"

namespace bb {

namespace fs = std::filesystem;
using menu::Put;
using platform::Button;

namespace {

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as no folder instead of
  // throwing.
  return !path.empty() && fs::is_directory(path, ec);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// XDG_MUSIC_DIR="$HOME/Music" from user-dirs.dirs, with $HOME put in.
std::string MusicFolderFromConfig(const std::string& home, const std::string& configHome) {
  // If the file cannot be opened, the first getline fails and the result is empty, which sends the
  // caller on to its next choice.
  std::ifstream in(fs::path(configHome) / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_MUSIC_DIR=";
  while (std::getline(in, line)) {
    if (!line.starts_with(key)) continue;
    std::string value = line.substr(key.size());
    // The quotes have to go first: with a leading quote still there, the $HOME test below would
    // not match.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    return value;
  }
  return {};
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as empty, because a std::string must not be built from a null pointer.
  return value ? value : "";
}

}  // namespace

// Collects the starting places in a fixed order: the root, the home folder, the music folder, then
// the folders found directly inside each media root.
std::vector<std::string> DesktopDrives(const std::string& home, const std::string& configHome,
                                       const std::vector<std::string>& mediaRoots) {
  std::vector<std::string> drives;
  std::set<std::string> seen;
  // Adds a folder that exists and has not been added under another spelling. The canonical path
  // serves just as the key, so with a link and its target the first one added stays, written as it
  // was given.
  auto add = [&](const std::string& path) {
    if (!IsFolder(path)) return;
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    const std::string key = ec ? path : canonical.string();
    if (seen.insert(key).second) drives.push_back(path);
  };
  add("/");
  add(home);
  std::string music = Env("XDG_MUSIC_DIR");
  // The environment comes first, then the user's configuration file, then the Music folder under
  // home. A name that leads to no folder is dropped by add, without trying the next source.
  if (music.empty()) music = MusicFolderFromConfig(home, configHome);
  if (music.empty() && !home.empty()) music = (fs::path(home) / "Music").string();
  add(music);
  for (const std::string& root : mediaRoots) {
    if (!IsFolder(root)) continue;
    std::vector<std::string> mounted;
    std::error_code ec;
    // A failed increment sets ec and ends the loop, and the folders gathered before it are still
    // added.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      if (it->is_directory(kind)) mounted.push_back(it->path().string());
    }
    // Directory iteration has no defined order, so each root's folders are sorted to keep the list
    // steady between runs.
    std::sort(mounted.begin(), mounted.end());
    for (const std::string& path : mounted) add(path);
  }
  return drives;
}

std::vector<std::string> DesktopDrives() {
  const std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = (fs::path(home) / ".config").string();
  const std::string user = Env("USER");
  std::vector<std::string> media;
  if (!user.empty()) {
    media.push_back("/media/" + user);
    media.push_back("/run/media/" + user);
  }
  media.push_back("/media");
  media.push_back("/mnt");
  return DesktopDrives(home, config, media);
}

// Treats the search text as a regular expression, ignoring case: "^a" finds names that begin with
// a or A. Half-typed text such as "[mix" is not a valid expression, so it is looked for as plain
// text instead of failing.
bool MatchesSearch(const std::string& name, const std::string& pattern) {
  if (pattern.empty()) return true;
  try {
    const std::regex expression(pattern, std::regex::ECMAScript | std::regex::icase);
    return std::regex_search(name, expression);
  } catch (const std::regex_error&) {
    return Lower(name).find(Lower(pattern)) != std::string::npos;
  }
}

// Appends to both lists without clearing them, so the caller passes them empty. On false they may
// still hold what was read before the failure, sorted like a full listing.
bool ListSongFolder(const std::string& folder, const std::vector<std::string>& extensions,
                    std::vector<std::string>* folders, std::vector<std::string>* files, std::string* error) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  bool ok = !ec;
  if (ec && error) *error = ec.message();
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    // Each entry has its own error code, so one that cannot be examined is skipped and does not
    // end the loop through ec.
    std::error_code kind;
    const fs::path& path = it->path();
    if (it->is_directory(kind)) {
      folders->push_back(path.string());
    } else if (it->is_regular_file(kind) &&
               std::find(extensions.begin(), extensions.end(), path.extension().string()) != extensions.end()) {
      files->push_back(path.string());
    }
  }
  // Reached with ok still true when the folder opened but reading stopped partway; a failure to
  // open was already reported above.
  if (ec && ok) {
    ok = false;
    if (error) *error = ec.message();
  }
  std::sort(folders->begin(), folders->end());
  std::sort(files->begin(), files->end());
  return ok;
}

// ---- the browser

namespace {
// The browser now open, or null. Awake sets it, and Close or OnDestroy clears it.
FileBrowser* openBrowser = nullptr;
}  // namespace

FileBrowser* FileBrowser::Current() { return openBrowser; }

void FileBrowser::Awake() { openBrowser = this; }

void FileBrowser::OnDestroy() {
  // The test matters when a new browser has already taken the place: the old one's end must not
  // clear the new one's pointer.
  if (openBrowser == this) openBrowser = nullptr;
}

void FileBrowser::Start() {
  drives = readDrives();
  currentDirectory = platform::Prefs::GetString(kDirectoryKey, "");
  // With no remembered folder, or one that has since gone, browsing begins at the drive list.
  atDriveList = currentDirectory.empty() || !IsFolder(currentDirectory);
  Refresh();
}

// Rebuilds the whole view for the current place. Both routines must stop before the entries are
// destroyed, since they walk the path lists by index and keep appending buttons to the entry
// lists.
void FileBrowser::Refresh() {
  folders.clear();
  files.clear();
  StopRoutine(folderRoutine_);
  StopRoutine(fileRoutine_);
  DestroyEntries();
  if (atDriveList) {
    folders = drives;
  } else {
    std::string error;
    // A folder that cannot be read fully is just logged; whatever was listed before the error is
    // still shown.
    if (!ListSongFolder(currentDirectory, extensions, &folders, &files, &error)) {
      platform::Log::Warning("Cannot read the folder " + currentDirectory + ": " + error);
    }
  }
  if (folderLabel) folderLabel->text = atDriveList ? std::string() : currentDirectory;
  if (emptyLabel) emptyLabel->gameObject().SetActive(folders.empty() && files.empty());
  platform::Log::Info("Browsing " + (atDriveList ? std::string("the drives") : currentDirectory) + ": " +
                      std::to_string(folders.size()) + " folders, " + std::to_string(files.size()) + " song files");
  fileRoutine_ = StartRoutine(Entries(true));
  folderRoutine_ = StartRoutine(Entries(false));
  if (folders.empty() && files.empty()) {
    // With no entry to move to, the focus goes to a widget outside the lists, so keys and pad
    // still have a starting point.
    if (auto* ui = platform::UiInput::Current(); ui && emptyFolderSelected) ui->SetSelected(emptyFolderSelected);
  }
}

// Drives show their full path, other entries their last part. A path ending in a slash has an
// empty filename, so "/a/b/" takes its name from the parent path and gives "b".
std::string FileBrowser::EntryName(const std::string& path, bool drive) {
  if (drive) return path;
  const fs::path p(path);
  return p.filename().empty() ? p.parent_path().filename().string() : p.filename().string();
}

Button* FileBrowser::MakeEntry(platform::GameObject* container, const std::string& text) {
  auto* button = Put<Button>(gameObject().engine(), "Entry", container, {0, 0, 0, kEntryHeight - 6});
  button->rect.w = container == fileContainer && fileView ? fileView->rect.w - 20
                   : folderView                           ? folderView->rect.w - 20
                                                          : 600;
  menu::MenuColors(*button);
  button->textStyle.hAlign = platform::HAlign::Left;
  button->textStyle.fontSize = 30;
  button->text = text;
  button->order = 171;
  return button;
}

// Makes one button per frame so that a large folder does not stall the screen. The path lists are
// held by reference, which is why Refresh stops this routine before filling them for another
// place. Layout runs after each button because a search or sort may already be in force.
platform::Routine FileBrowser::Entries(bool forFiles) {
  const std::vector<std::string>& paths = forFiles ? files : folders;
  std::vector<Button*>& entries = forFiles ? fileEntries : folderEntries;
  platform::GameObject* container = forFiles ? fileContainer : folderContainer;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (container) {
      Button* entry = MakeEntry(container, EntryName(paths[i], !forFiles && atDriveList));
      // The index points into the path list, not at the position on screen, so sorting or
      // filtering does not change what a click opens.
      const int index = static_cast<int>(i);
      entry->onClick.Add([this, index, forFiles] { forFiles ? ClickFile(index) : ClickFolder(index); }, this);
      entries.push_back(entry);
      Layout();
    }
    co_await platform::NextFrame();
  }
}

void FileBrowser::DestroyEntries() {
  auto* ui = platform::UiInput::Current();
  for (auto* list : {&folderEntries, &fileEntries}) {
    for (Button* entry : *list) {
      // The focus leaves an entry before that entry is destroyed, so the selection is not left on
      // a dead button.
      if (ui && ui->selected() == entry) ui->SetSelected(defaultSelected);
      gameObject().engine().Destroy(&entry->gameObject());
    }
    list->clear();
  }
}

std::vector<Button*> FileBrowser::Shown(const std::vector<Button*>& entries) const {
  std::vector<Button*> shown;
  for (Button* entry : entries) {
    if (MatchesSearch(entry->text, searchText)) shown.push_back(entry);
  }
  // Unsorted entries keep the listing's byte order, where "Zoo" comes before "abc"; sorting
  // ignores case and puts "abc" first. The sort works on a copy, so switching it off brings the
  // first order back.
  if (sortedByName) {
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Button* a, const Button* b) { return Lower(a->text) < Lower(b->text); });
  }
  return shown;
}

void FileBrowser::Layout() {
  const auto place = [this](const std::vector<Button*>& entries, platform::ScrollView* view) {
    const std::vector<Button*> shown = Shown(entries);
    // Only hidden entries are switched off: the focused one keeps the focus when it moves.
    for (Button* entry : entries) {
      entry->gameObject().SetActive(std::find(shown.begin(), shown.end(), entry) != shown.end());
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // Rows are numbered among the shown entries, so hidden ones leave no gaps: the third shown
      // entry sits at 2 * kEntryHeight + 6.
      shown[i]->gameObject().transform().localPosition = {10, static_cast<float>(i) * kEntryHeight + 6, 0};
    }
    if (view) view->contentSize = {view->rect.w, static_cast<float>(shown.size()) * kEntryHeight + 12};
  };
  place(folderEntries, folderView);
  place(fileEntries, fileView);
}

std::vector<std::string> FileBrowser::ShownFolderNames() const {
  std::vector<std::string> names;
  for (const Button* entry : Shown(folderEntries)) names.push_back(entry->text);
  return names;
}

std::vector<std::string> FileBrowser::ShownFileNames() const {
  std::vector<std::string> names;
  for (const Button* entry : Shown(fileEntries)) names.push_back(entry->text);
  return names;
}

void FileBrowser::Search(const std::string& text) {
  searchText = text;
  Layout();
  auto* ui = platform::UiInput::Current();
  // The focus never stays on an entry the search hid.
  if (ui && ui->selected() && !ui->selected()->gameObject().activeInHierarchy() && searchField) {
    ui->SetSelected(searchField);
  }
}

void FileBrowser::Sort() {
  sortedByName = !sortedByName;
  Layout();
}

void FileBrowser::Up() {
  if (atDriveList) return;
  const fs::path current(currentDirectory);
  // For a path with a trailing slash, parent_path merely removes the slash, so "/a/b/" needs it
  // twice to reach "/a", while "/a/b" needs it once.
  const fs::path parent = current.has_relative_path() && current.filename().empty()
                              ? current.parent_path().parent_path()
                              : current.parent_path();
  // A drive's root goes back to the drive list, as the file-system root does.
  const bool isDrive = std::find(drives.begin(), drives.end(), currentDirectory) != drives.end();
  if (isDrive || current == current.root_path() || parent.empty() || parent == current) {
    atDriveList = true;
  } else {
    currentDirectory = parent.string();
  }
  Refresh();
}

void FileBrowser::ClickFolder(int index) {
  if (index < 0 || index >= static_cast<int>(folders.size())) return;
  MenuAudio::Click();
  currentDirectory = folders[static_cast<std::size_t>(index)];
  atDriveList = false;
  // Moves the focus off the clicked entry, which Refresh is about to destroy.
  if (auto* ui = platform::UiInput::Current()) ui->SetSelected(defaultSelected);
  Refresh();
}

void FileBrowser::ClickFile(int index) {
  if (index < 0 || index >= static_cast<int>(files.size())) return;
  MenuAudio::Click();
  // The path is copied because a handler may refresh or close the browser while it is still using
  // the string.
  const std::string path = files[static_cast<std::size_t>(index)];
  // The folder is remembered when a file is chosen, not while browsing, and Start opens there next
  // time.
  platform::Prefs::SetString(kDirectoryKey, currentDirectory);
  platform::Log::Info("Song file chosen: " + path);
  if (FileSelected.Count() > 0) {
    FileSelected.Invoke(path);
  } else if (receiver) {
    receiver(path);
  }
}

// Clears the pointer and switches the object off at once, so Current gives null and nothing stays
// on screen, whenever the destruction itself takes place.
void FileBrowser::Close() {
  if (openBrowser == this) openBrowser = nullptr;
  gameObject().SetActive(false);
  gameObject().engine().Destroy(&gameObject());
}

void FileBrowser::Update() {
  // Escape (the pad's B) closes the browser, unless it ends the search text's editing.
  const auto& input = gameObject().engine().input();
  if ((input.GetKeyDown("Escape") || input.GetGamepadButtonDown("B")) && !(searchField && searchField->editing())) {
    MenuAudio::Click();
    Close();
    // After Close the rest of the update must not touch the focus or the lists.
    return;
  }
  auto* ui = platform::UiInput::Current();
  if (!ui) return;
  if (!ui->selected() && defaultSelected) ui->SetSelected(defaultSelected);
  // The focused entry is kept in sight while the keys or the pad move through the list.
  platform::Widget* focused = ui->selected();
  const auto inList = [focused](const std::vector<Button*>& entries) {
    return std::find(entries.begin(), entries.end(), focused) != entries.end();
  };
  if (focused && folderView && inList(folderEntries)) folderView->ScrollIntoView(focused->ScreenRect());
  if (focused && fileView && inList(fileEntries)) fileView->ScrollIntoView(focused->ScreenRect());
}

// Builds the whole browser in code and returns it, closing one that is already open. The
// containers and extensions filled in here are what Start's first Refresh works with, so they have
// to be set before Start runs.
FileBrowser* FileBrowser::Open(platform::Engine& engine, std::function<void(const std::string&)> receiver) {
  using platform::Image;
  using platform::Label;
  if (openBrowser) openBrowser->Close();
  platform::GameObject* root = engine.CreateObject("FileBrowser");
  auto* back = root->AddComponent<Image>();
  back->rect = {0, 0, 1920, 1080};  // over the whole screen: the one below takes no clicks meanwhile
  back->color = {0.06f, 0.05f, 0.12f, 0.98f};
  back->catchesPointer = true;
  back->order = 170;
  auto* browser = root->AddComponent<FileBrowser>();
  browser->receiver = std::move(receiver);

  auto* title = Put<Label>(engine, "title", root, {160, 110, 700, 60}, "", 44);
  title->order = 171;
  platform::LocalizedText::Bind(title->gameObject(), "browser_title");
  browser->folderLabel = Put<Label>(engine, "folder", root, {160, 176, 1600, 44}, "", 28);
  browser->folderLabel->color = {0.8f, 0.78f, 0.95f, 1};
  browser->folderLabel->order = 171;

  // A button of the bar above the lists: its click sound, then `action`.
  const auto barButton = [&](const std::string& name, platform::Rect r, const char* key, auto action) {
    auto* button = Put<Button>(engine, name, root, r);
    menu::MenuColors(*button);
    button->order = 171;
    platform::LocalizedText::Bind(button->gameObject(), key);
    button->onClick.Add([browser, action] {
      MenuAudio::Click();
      action(*browser);
    });
    return button;
  };
  Button* up = barButton("up", {160, 230, 220, 64}, "browser_up", [](FileBrowser& b) { b.Up(); });
  browser->defaultSelected = up;
  browser->emptyFolderSelected = up;
  auto* search = browser->searchField = Put<platform::InputField>(engine, "search", root, {400, 230, 560, 64});
  search->order = 171;
  search->placeholder = platform::Localization::Get("browser_search");
  search->onValueChanged.Add([browser](const std::string& text) { browser->Search(text); });
  barButton("sort", {980, 230, 260, 64}, "browser_sort", [](FileBrowser& b) { b.Sort(); });
  barButton("close", {1540, 230, 220, 64}, "browser_close", [](FileBrowser& b) { b.Close(); });

  // Makes a scroll view with an empty content object and hands that object back through container,
  // where Entries later puts its buttons.
  const auto makeView = [&](const std::string& name, platform::Rect r, platform::GameObject** container) {
    auto* view = Put<platform::ScrollView>(engine, name, root, r);
    view->order = 170;
    view->movement = platform::ScrollMovement::Clamped;
    *container = engine.CreateObject(name + "_content", &view->gameObject());
    view->content = *container;
    return view;
  };
  browser->folderView = makeView("folders", {160, 320, 700, 640}, &browser->folderContainer);
  browser->fileView = makeView("files", {880, 320, 880, 640}, &browser->fileContainer);
  browser->emptyLabel = Put<Label>(engine, "empty", root, {900, 340, 840, 50}, "", 30);
  browser->emptyLabel->order = 172;
  platform::LocalizedText::Bind(browser->emptyLabel->gameObject(), "browser_empty");
  browser->emptyLabel->gameObject().SetActive(false);
  // Only the song files the game can play, in either case of their extension.
  for (const std::string_view extension : SupportedSongExtensions()) {
    // Extensions are compared exactly when a folder is listed, so both spellings are stored; the
    // test below avoids a duplicate when they are the same.
    std::string lower(extension), upper(extension);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    browser->extensions.push_back(lower);
    if (upper != lower) browser->extensions.push_back(upper);
  }
  if (auto* ui = platform::UiInput::Current()) ui->SetSelected(up);
  return browser;
}

}  // namespace bb
