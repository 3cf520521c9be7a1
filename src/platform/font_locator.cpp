/*
 * Turns a font file name into a path by walking the system's font folders, and picks the font that
 * suits a text. ForText checks the text for CJK characters, then asks Find, which answers from a
 * process-wide cache and walks the folders only for a name it has not met. Misses are cached as
 * well, so a font installed while the program runs is found only after ClearCache. One mutex
 * guards the cache and stays held during the walk.
 */
#include "platform/font_locator.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/log.h"

namespace bb::platform {
namespace fs = std::filesystem;
namespace {

std::mutex gMutex;
std::map<std::string, std::optional<fs::path>, std::less<>> gCache;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Uses the error_code overloads, so a folder that can't be walked counts as not holding the font
// instead of throwing.
std::optional<fs::path> SearchFolder(const fs::path& folder, std::string_view fileName) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

// Decodes one UTF-8 code point at s[i], advancing i; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // A continuation byte without a lead byte is consumed alone, so decoding picks up again at the
  // next byte.
  if (b >= 0x80 && extra == 0) return 0xFFFD;
  // The lead byte gives its low bits and each following byte six more: E4 B8 AD goes 0x4, 0x138,
  // 0x4E2D.
  char32_t cp = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : extra == 1 ? (b & 0x1F) : b;
  for (; extra > 0; --extra) {
    // The byte that breaks the sequence is not consumed; the next call reads it as a new start.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

std::vector<fs::path> FontLocator::Folders() {
  std::vector<fs::path> folders;
  const std::string home = Env("HOME");
  const std::string dataHome = Env("XDG_DATA_HOME");
  // The first match wins in Find, so the user's own folders must come before the system's.
  if (!dataHome.empty()) folders.push_back(fs::path(dataHome) / "fonts");
  if (!home.empty()) {
    folders.push_back(fs::path(home) / ".local/share/fonts");
    folders.push_back(fs::path(home) / ".fonts");
  }
  std::string dirs = Env("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::stringstream ss(dirs);
  for (std::string d; std::getline(ss, d, ':');)
    if (!d.empty()) folders.push_back(fs::path(d) / "fonts");
  return folders;
}

std::optional<fs::path> FontLocator::Find(std::string_view fileName) {
  std::lock_guard lock(gMutex);
  if (auto it = gCache.find(fileName); it != gCache.end()) return it->second;
  std::optional<fs::path> found;
  for (const auto& folder : Folders()) {
    found = SearchFolder(folder, fileName);
    if (found) break;
  }
  if (!found) Log::Error("Font not found in the system's font folders: " + std::string(fileName));
  gCache.emplace(std::string(fileName), found);
  return found;
}

bool FontLocator::HasCjk(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, i);
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F))
      return true;
  }
  return false;
}

std::optional<fs::path> FontLocator::ForText(std::string_view utf8, bool bold) {
  if (HasCjk(utf8)) {
    // The CJK font is used even when bold is asked for; if it isn't installed, the Latin fonts are
    // tried instead.
    if (auto cjk = Find(kChineseFont)) return cjk;
  }
  if (bold) {
    if (auto b = Find(kLatinBoldFont)) return b;
  }
  return Find(kLatinFont);
}

void FontLocator::ClearCache() {
  std::lock_guard lock(gMutex);
  gCache.clear();
}

}  // namespace bb::platform
