#pragma once
// The game's folders and files: the data folder it writes to, the resources
// folder it reads from, resource lookup by path without extension, and
// atomic writes (a crash never leaves half a file).

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bb::platform {

namespace fs = std::filesystem;

class Paths {
 public:
  // $XDG_DATA_HOME/beatbrawl (or ~/.local/share/beatbrawl) unless set by
  // --data DIR or BEATBRAWL_DATA.
  static const fs::path& DataFolder();
  static void SetDataFolder(const fs::path& folder);
  // data/ beside the executable unless BEATBRAWL_RESOURCES is set.
  static const fs::path& ResourcesFolder();
  static void SetResourcesFolder(const fs::path& folder);
  // Reads BEATBRAWL_DATA and BEATBRAWL_RESOURCES and remembers the executable's
  // folder; `dataOverride` (from --data) wins over the environment.
  static void Init(const char* argv0, const std::string& dataOverride = {});
};

// `name` comes from outside (a song file name, a replay or track name): only its
// last path component is kept, so the result can never leave `folder`.
// Names that reduce to nothing, ".", or ".." become "_"; control characters
// become '_'.
fs::path SafeChildPath(const fs::path& folder, std::string_view name);
std::string SafeFileName(std::string_view name);

class Files {
 public:
  static bool Exists(const fs::path& path);
  static std::optional<std::string> ReadText(const fs::path& path);
  static std::optional<std::vector<std::uint8_t>> ReadBytes(const fs::path& path);
  // Written to a temporary file beside the target, flushed to disk, renamed into
  // place and the folder flushed. Missing parent folders are created. On failure
  // the previous file is untouched and `error` (if given) says why.
  static bool WriteAtomic(const fs::path& path, std::string_view content, std::string* error = nullptr);
  static bool WriteAtomic(const fs::path& path, const std::vector<std::uint8_t>& content,
                          std::string* error = nullptr);
  static bool Delete(const fs::path& path);
  static bool DeleteFolder(const fs::path& path);
  static bool CreateFolder(const fs::path& path);
  // Names sorted by name; empty when the folder does not exist.
  static std::vector<fs::path> ListFiles(const fs::path& folder, std::string_view extension = {});
  static std::vector<fs::path> ListFolders(const fs::path& folder);
  // Removes what an interrupted WriteAtomic left behind ("<name>.tmpXXXXXXXX")
  // in `folder` and its folders, when older than `minimumAge` (a write in
  // progress is never that old); the number removed.
  static int RemoveStaleTemporaries(const fs::path& folder, std::chrono::seconds minimumAge = std::chrono::seconds(60));
};

// Resources by path without extension, relative to the resources folder:
// "Rating/default_enemy_set" finds Rating/default_enemy_set.xml.
class Resources {
 public:
  static std::optional<fs::path> FindText(std::string_view resourcePath);
  static std::optional<std::string> LoadText(std::string_view resourcePath);
  // Pictures: .png first, then .svg.
  static std::optional<fs::path> FindPicture(std::string_view resourcePath);
};

}  // namespace bb::platform
