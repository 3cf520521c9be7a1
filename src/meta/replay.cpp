/*
 * Turns a replay's name into one file path, shared by saving and the existence check, and keeps
 * the loaded replays in a single list in memory. Saving writes to disk only, so a new replay joins
 * that list when LoadReplays next reads the folder. A file that cannot be read is logged and left
 * out, and the rest still load.
 */
#include "meta/replay.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/xml_record.h"

namespace bb {

namespace fs = std::filesystem;
using platform::Files;
using platform::Log;

fs::path ReplayStore::Folder() { return platform::Paths::DataFolder() / "replays"; }

fs::path ReplayStore::PathFor(const std::string& name) {
  return Folder() / ("replay_" + platform::SafeFileName(name) + ".xml");
}

bool ReplayStore::Exists(const std::string& name) { return Files::Exists(PathFor(name)); }

std::string ReplayStore::DefaultName(const std::tm& local) {
  // Hours 0 and 12 both become 12, so 00:05 gives 12-05 and 16:05 gives 4-05.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d_%d-%02d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                hour12, local.tm_min);
  return text;
}

std::string ReplayStore::FreeDefaultName(const std::tm& local) {
  const std::string base = DefaultName(local);
  if (!Exists(base)) return base;
  // Counting starts at 2 because the plain name stands for the first save of that minute.
  for (int n = 2;; ++n) {
    std::string candidate = base + "_" + std::to_string(n);
    if (!Exists(candidate)) return candidate;
  }
}

ReplaySave ReplayStore::Save(const Replay& replay, bool replaceExisting, std::string* error) {
  const fs::path path = PathFor(replay.name.value_or(""));
  // Checked before the folder is made, so a refused save changes nothing on disk.
  if (!replaceExisting && Files::Exists(path)) {
    if (error) *error = "A replay named \"" + replay.name.value_or("") + "\" exists";
    return ReplaySave::NameTaken;
  }
  if (!Files::CreateFolder(Folder())) {
    if (error) *error = "Cannot create " + Folder().string();
    return ReplaySave::Failed;
  }
  std::string why;
  if (!platform::WriteXmlFile(path, replay, &why)) {
    Log::Error("Cannot save the replay " + path.string() + ": " + why);
    if (error) *error = why;
    return ReplaySave::Failed;
  }
  Log::Info("Replay saved: " + path.string());
  return ReplaySave::Saved;
}

std::optional<Replay> ReplayStore::LoadFile(const fs::path& path, std::string* error) {
  platform::XmlError xmlError;
  auto replay = platform::ReadXmlFile<Replay>(path, &xmlError);
  if (!replay && error) *error = xmlError.Message();
  return replay;
}

std::vector<Replay> ReplayStore::LoadAll() {
  std::vector<Replay> replays;
  for (const fs::path& path : Files::ListFiles(Folder(), ".xml")) {
    std::string error;
    if (auto replay = LoadFile(path, &error)) {
      replays.push_back(std::move(*replay));
    } else {
      Log::Warning("REPLAY READ FAILD: " + error + "\nFILE: " + path.string());
    }
  }
  return replays;
}

std::vector<Replay>& ReplayLibrary::List() {
  // Built on the first call and shared by all later ones; LoadReplays replaces its contents, so
  // references to single replays must not be kept across a reload.
  static std::vector<Replay> list;
  return list;
}

void ReplayLibrary::LoadReplays() { List() = ReplayStore::LoadAll(); }

const std::vector<Replay>& ReplayLibrary::Loaded() { return List(); }

std::vector<Replay> ReplayLibrary::ReplaysForLevel(const std::string& levelName) {
  std::vector<Replay> found;
  for (const Replay& replay : List()) {
    // Matches are copied out, so the result outlives a reload. The optional is tested before it is
    // read, as a replay may have no level name.
    if (!replay.isCustom && replay.levelName && *replay.levelName == levelName) found.push_back(replay);
  }
  return found;
}

}  // namespace bb
