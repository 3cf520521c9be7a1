/*
 * Decides where the program's data and resources live, and reads, writes, lists and deletes files
 * there. The folders sit in one mutex-guarded record, filled by Init or the setters, or else on
 * first use from the environment or a default. Writes go to a temporary file that is synced and
 * then renamed over the target, so a reader finds either the old content or the new;
 * RemoveStaleTemporaries clears what interrupted writes left behind. Resource lookups try a fixed
 * list of extensions below the resources folder. Failures come back as false, nullopt or a short
 * list instead of exceptions from the filesystem calls that take an error code.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/log.h"
#include "platform/random.h"

namespace bb::platform {
namespace {

// An empty path means "not decided yet" and makes the matching getter work it out. The mutex
// guards all three paths.
struct Folders {
  std::mutex mutex;
  fs::path data;
  fs::path resources;
  fs::path exeDir;
};

// A function-local static is built on the first call, so this also works when called during the
// set-up of other statics.
Folders& TheFolders() {
  static Folders f;
  return f;
}

// A variable that is set but empty counts as unset. The working directory is the last resort.
fs::path DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "beatbrawl";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "beatbrawl";
  return fs::current_path() / "beatbrawl-data";
}

// Reads the link Linux keeps to the running program, so the result does not depend on how the
// program was started or from where.
fs::path ExecutableFolder() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path();
  return exe.parent_path();
}

// Syncing a file does not cover its directory entry; the folder needs its own fsync for a rename
// in it to survive a power loss.
bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Order matters: write, sync, rename, sync the folder. Renaming before the data is on disk could
// leave an empty or partial file under the final name after a crash.
bool WriteAtomicRaw(const fs::path& path, const void* data, size_t size, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Log::Error("Could not write " + path.string() + ": " + why);
    return false;
  };
  std::error_code ec;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(Random::Shared().Next64()));
  // The temporary lies beside the target because rename cannot cross filesystems. The random
  // suffix keeps simultaneous writers apart, and IsOwnTemporary must match its form: ".tmp" and
  // eight hex digits, 12 characters.
  const fs::path temp = path.string() + suffix;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  const auto* p = static_cast<const char*>(data);
  size_t left = size;
  // write may take less than asked: of 10 bytes it may accept 6, and the next turn sends the other
  // 4. Empty content skips the loop and leaves an empty file.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Taken before close and remove, which may change errno.
      const std::string why = std::strerror(errno);
      ::close(fd);
      fs::remove(temp, ec);
      return fail(why);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    fs::remove(temp, ec);
    return fail(why);
  }
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    fs::remove(temp, ec);
    return fail(why);
  }
  // The new content is already in place by now, so the result of this sync does not change the
  // outcome.
  SyncFolder(folder);
  return true;
}

}  // namespace

void Paths::Init(const char* argv0, const std::string& dataOverride) {
  (void)argv0;
  auto& f = TheFolders();
  std::lock_guard lock(f.mutex);
  f.exeDir = ExecutableFolder();
  // An explicit override beats the environment variable. With neither, the data folder is left as
  // it was, and DataFolder picks one when first asked.
  if (!dataOverride.empty()) {
    f.data = dataOverride;
  } else if (const char* d = std::getenv("BEATBRAWL_DATA"); d && *d) {
    f.data = d;
  }
  if (const char* r = std::getenv("BEATBRAWL_RESOURCES"); r && *r) f.resources = r;
}

const fs::path& Paths::DataFolder() {
  auto& f = TheFolders();
  std::lock_guard lock(f.mutex);
  if (f.data.empty()) {
    if (const char* d = std::getenv("BEATBRAWL_DATA"); d && *d) {
      f.data = d;
    } else {
      f.data = DefaultDataFolder();
    }
  }
  return f.data;
}

void Paths::SetDataFolder(const fs::path& folder) {
  auto& f = TheFolders();
  std::lock_guard lock(f.mutex);
  f.data = folder;
}

const fs::path& Paths::ResourcesFolder() {
  auto& f = TheFolders();
  std::lock_guard lock(f.mutex);
  // The choice is stored, so later changes to the environment have no effect. Setting an empty
  // folder makes the next call choose again.
  if (f.resources.empty()) {
    if (const char* r = std::getenv("BEATBRAWL_RESOURCES"); r && *r) {
      f.resources = r;
    } else {
      if (f.exeDir.empty()) f.exeDir = ExecutableFolder();
      f.resources = f.exeDir / "data";
    }
  }
  return f.resources;
}

void Paths::SetResourcesFolder(const fs::path& folder) {
  auto& f = TheFolders();
  std::lock_guard lock(f.mutex);
  f.resources = folder;
}

// Keeps only what follows the last slash or backslash: "a/b\c.txt" becomes "c.txt". A name ending
// in a separator leaves nothing and becomes "_", as do "." and "..".
std::string SafeFileName(std::string_view name) {
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name = name.substr(cut + 1);
  std::string out;
  out.reserve(name.size());
  // The cast keeps the bytes of UTF-8 letters, negative where char is signed, from being taken for
  // control characters.
  for (const char c : name) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '_' : c;
  if (out.empty() || out == "." || out == "..") return "_";
  return out;
}

fs::path SafeChildPath(const fs::path& folder, std::string_view name) {
  return folder / SafeFileName(name);
}

bool Files::Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::optional<std::string> Files::ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  // For an empty file this sets the fail bit on ss, not on in, so the result is an empty string
  // and not nullopt.
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

namespace {

// "<name>.tmp" and eight hex digits: the temporary name WriteAtomicRaw gives.
bool IsOwnTemporary(const std::string& name) {
  // For "save.json.tmp0012abcd" the last ".tmp" is at 9 and the length is 21, which leaves the
  // required 12. A position of 0 would mean there is no target name in front.
  const std::size_t at = name.rfind(".tmp");
  if (at == std::string::npos || at == 0 || name.size() - at != 12) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at) + 4, name.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

int RemoveStale(const fs::path& folder, std::chrono::seconds minimumAge, int depth) {
  std::error_code ec;
  int removed = 0;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    // Must come before the directory test, which follows links; otherwise the clean-up could
    // wander out of the folder.
    if (it->is_symlink(ec)) continue;
    if (it->is_directory(ec)) {
      if (depth > 0) removed += RemoveStale(path, minimumAge, depth - 1);
      continue;
    }
    if (!it->is_regular_file(ec) || !IsOwnTemporary(path.filename().string())) continue;
    const auto written = fs::last_write_time(path, ec);
    // A young file may belong to a write still under way, so it stays. So does one whose age
    // cannot be read.
    if (ec || now - written < minimumAge) continue;
    if (fs::remove(path, ec)) ++removed;
  }
  return removed;
}

}  // namespace

int Files::RemoveStaleTemporaries(const fs::path& folder, std::chrono::seconds minimumAge) {
  // Depth 2 covers the folder itself and two levels of subfolders.
  const int removed = RemoveStale(folder, minimumAge, 2);
  if (removed > 0) Log::Info("Removed " + std::to_string(removed) + " unfinished temporary files in " + folder.string());
  return removed;
}

bool Files::WriteAtomic(const fs::path& path, std::string_view content, std::string* error) {
  return WriteAtomicRaw(path, content.data(), content.size(), error);
}

bool Files::WriteAtomic(const fs::path& path, const std::vector<std::uint8_t>& content, std::string* error) {
  return WriteAtomicRaw(path, content.data(), content.size(), error);
}

bool Files::Delete(const fs::path& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}

bool Files::DeleteFolder(const fs::path& path) {
  std::error_code ec;
  // On an error remove_all returns the largest count, which is above 0, so ec has to be checked
  // too. A folder that does not exist gives false.
  return fs::remove_all(path, ec) > 0 && !ec;
}

bool Files::CreateFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // create_directories returns false for a folder that already exists, so success is judged by
  // what is there afterwards.
  return !ec && fs::is_directory(path, ec);
}

// The extension includes its dot, as in ".json"; an empty one accepts every regular file. A folder
// that cannot be opened gives an empty list.
std::vector<fs::path> Files::ListFiles(const fs::path& folder, std::string_view extension) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (!extension.empty() && it->path().extension() != extension) continue;
    out.push_back(it->path());
  }
  // Directory iteration has no defined order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<fs::path> Files::ListFolders(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

std::optional<fs::path> FindWithExtensions(std::string_view resourcePath,
                                           std::initializer_list<const char*> extensions) {
  // Resource paths are relative and never climb out of the resources folder.
  const fs::path rel = fs::path(resourcePath).lexically_normal();
  // Normalizing first brings hidden climbs to the front: "a/../../b" becomes "../b" and is
  // refused, while "a/../b" is simply "b".
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
  const fs::path base = Paths::ResourcesFolder() / rel;
  std::error_code ec;
  // The first match wins, so the order of the list is a priority.
  for (const char* ext : extensions) {
    fs::path candidate = base;
    candidate += ext;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> Resources::FindText(std::string_view resourcePath) {
  // The empty extension comes last and lets a caller give the full file name. If both kappa.xml
  // and kappa.json exist, "kappa" finds the XML file.
  return FindWithExtensions(resourcePath, {".xml", ".txt", ".json", ".bytes", ""});
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath) {
  const auto path = FindText(resourcePath);
  if (!path) return std::nullopt;
  return Files::ReadText(*path);
}

std::optional<fs::path> Resources::FindPicture(std::string_view resourcePath) {
  return FindWithExtensions(resourcePath, {".png", ".svg"});
}

}  // namespace bb::platform
