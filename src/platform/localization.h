#pragma once
// The game's texts by key, in the player's language. Each language has one
// file per sheet among the resources, "Languages/<CODE>_<sheet>.xml", whose
// <entry name="key">text</entry> elements hold the texts. A key the sheet
// lacks reads as "#!#key#!#", so a missing text shows up on screen.
// Localized pictures live under "Languages/Assets/<CODE>/<name>".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bb::platform {

class Localization {
 public:
  // The languages the game knows, in this order; the available ones are those
  // with a file for the default sheet.
  static const std::vector<std::string>& Languages();
  static constexpr const char* kDefaultSheet = "Main";
  // Stored-settings key of the last language switched to.
  static constexpr const char* kLastLanguageKey = "LastLanguage";
  // Stored-settings key of a language the player picked in the settings; while
  // it is stored it wins over the system language at start.
  static constexpr const char* kChosenLanguageKey = "Language";

  // The sheet titles, the first being the default. Drops the text table and the
  // language list, so the next use builds them again (tests, tools).
  static void Configure(std::vector<std::string> sheets = {kDefaultSheet});

  // Switches when `code` is available: stores it, rebuilds the text table and
  // tells the current scene's objects ("ChangedLanguage", see LanguageListener).
  static bool SwitchLanguage(std::string_view code);
  static std::string Get(std::string_view key);
  static std::string Get(std::string_view key, std::string_view sheet);
  static bool HasKey(std::string_view key);
  static bool HasKey(std::string_view key, std::string_view sheet);
  // "" until a language is switched to.
  static const std::string& CurrentLanguage();
  static const std::vector<std::string>& AvailableLanguages();
  // The resource "Languages/Assets/<current>/<name>" (a picture or a text), or nothing.
  static std::optional<std::filesystem::path> LoadLocalizedAsset(std::string_view name);

  // A code as the language enumeration knows it: upper case; one it does not
  // know is logged as an error and taken as "EN".
  static std::string NormalizeCode(std::string_view code);
  // The text of a language file's entry as shown: trimmed, backslash-n made a
  // line break, then &apos; &quot; &gt; &lt; &amp; decoded, one pass each in that order.
  static std::string DecodeEntryText(std::string_view raw);
  // The language files' keys of `code` for `sheet`, in file order (tests, tools).
  static std::optional<std::vector<std::string>> FileKeys(std::string_view code, std::string_view sheet);
};

}  // namespace bb::platform
