#pragma once
// Finds the game's fonts in the system's font folders: DejaVu Sans for Latin
// and Cyrillic, WenQuanYi Micro Hei for Chinese (it has Latin too).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bb::platform {

class FontLocator {
 public:
  static constexpr const char* kLatinFont = "DejaVuSans.ttf";
  static constexpr const char* kLatinBoldFont = "DejaVuSans-Bold.ttf";
  static constexpr const char* kChineseFont = "wqy-microhei.ttc";

  // The folders searched, in order: $XDG_DATA_HOME/fonts, ~/.local/share/fonts,
  // ~/.fonts, then <dir>/fonts for each of $XDG_DATA_DIRS (default
  // /usr/local/share:/usr/share).
  static std::vector<std::filesystem::path> Folders();
  // The first file of that name under the folders (searched recursively); cached.
  static std::optional<std::filesystem::path> Find(std::string_view fileName);
  // The font for a text: the Chinese one when it holds CJK characters.
  static std::optional<std::filesystem::path> ForText(std::string_view utf8, bool bold = false);
  static bool HasCjk(std::string_view utf8);
  static void ClearCache();
};

}  // namespace bb::platform
