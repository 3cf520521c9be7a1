#pragma once
// What the game may ask about the machine: system language, platform,
// application identifier, device model, graphics chip and GPU instancing.
// Backends that know better (the SDL renderer) report the graphics answers.

#include <string>
#include <string_view>

namespace bb::platform {

enum class SystemLanguage {
  English, Chinese, ChineseSimplified, ChineseTraditional, French, German, Italian, Russian, Spanish,
  Portuguese, Japanese, Korean, Unknown
};
const char* SystemLanguageName(SystemLanguage language);

enum class Platform { Linux, Windows, MacOS, Android, IOS, Web };
const char* PlatformName(Platform platform);

class SystemInfo {
 public:
  static constexpr const char* applicationIdentifier = "org.beatbrawl.game";
  // The desktop's preferred locale when a backend reported one, else from LC_ALL,
  // LC_MESSAGES, LANGUAGE or LANG, in that order ("ru_RU.UTF-8" -> Russian).
  static SystemLanguage systemLanguage();
  // The first of the desktop's preferred locales ("zh_TW"); "" forgets it.
  static void ReportPreferredLocale(std::string locale);
  // A locale name as found in those variables; "C", "POSIX" and "" are English.
  static SystemLanguage LanguageOfLocale(std::string_view locale);
  static Platform platform();
  static std::string deviceModel();  // the machine's product name, else "PC"
  static std::string graphicsDeviceName();
  static bool supportsInstancing();
  static void ReportGraphics(std::string deviceName, bool instancing);
};

}  // namespace bb::platform
