/*
 * Answers questions about the machine from three sources: values reported by backends, environment
 * variables and system files, and the build target. Reported values live in one shared struct
 * behind a mutex, which the accessors lock for each read or write; until a report arrives they
 * hold the defaults. Locale strings from either a report or the environment pass through
 * LanguageOfLocale, so both are parsed alike.
 */
#include "platform/system_info.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace bb::platform {
namespace {

struct Graphics {
  std::mutex mutex;
  std::string name = "Headless";
  bool instancing = true;
  std::string preferredLocale;
};

// Built on first use, so a report made during static initialisation still finds a constructed
// mutex. Callers must hold that mutex while touching the other fields.
Graphics& G() {
  static Graphics g;
  return g;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// A file that cannot be opened gives an empty string, the same as a blank first line.
std::string ReadLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return Trim(line);
}

}  // namespace

const char* SystemLanguageName(SystemLanguage l) {
  switch (l) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::French: return "French";
    case SystemLanguage::German: return "German";
    case SystemLanguage::Italian: return "Italian";
    case SystemLanguage::Russian: return "Russian";
    case SystemLanguage::Spanish: return "Spanish";
    case SystemLanguage::Portuguese: return "Portuguese";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::Korean: return "Korean";
    case SystemLanguage::Unknown: return "Unknown";
  }
  // Reached only by a value outside the enumerators, such as a bad cast from an integer.
  return "Unknown";
}

const char* PlatformName(Platform p) {
  switch (p) {
    case Platform::Linux: return "Linux";
    case Platform::Windows: return "Windows";
    case Platform::MacOS: return "MacOS";
    case Platform::Android: return "Android";
    case Platform::IOS: return "IOS";
    case Platform::Web: return "Web";
  }
  return "Linux";
}

SystemLanguage SystemInfo::LanguageOfLocale(std::string_view locale) {
  // "zh_TW.UTF-8@x" -> language "zh", region "tw"; LANGUAGE may list several ("ru:en").
  std::string s = Lower(locale.substr(0, locale.find(':')));
  // When no delimiter is found, find_first_of returns npos and substr keeps the whole string, so a
  // bare "ru" passes through unchanged.
  s = s.substr(0, s.find_first_of(".@"));
  if (s.empty() || s == "c" || s == "posix") return SystemLanguage::English;
  const std::string lang = s.substr(0, s.find_first_of("_-"));
  // The size check keeps substr in range when there is no separator: "ru" has no region, while
  // "pt_br" gives "br".
  const std::string region = s.size() > lang.size() ? s.substr(lang.size() + 1) : "";
  if (lang == "zh") {
    // Script names count as well as regions, so "zh-Hant" and "zh_TW" both give Traditional; a
    // region in neither list falls through to plain Chinese.
    if (region == "tw" || region == "hk" || region == "mo" || region == "hant") return SystemLanguage::ChineseTraditional;
    if (region == "cn" || region == "sg" || region == "hans") return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }
  static const std::pair<const char*, SystemLanguage> table[] = {
      {"en", SystemLanguage::English}, {"fr", SystemLanguage::French},   {"de", SystemLanguage::German},
      {"it", SystemLanguage::Italian}, {"ru", SystemLanguage::Russian},  {"es", SystemLanguage::Spanish},
      {"pt", SystemLanguage::Portuguese}, {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean}};
  for (const auto& [code, language] : table)
    if (lang == code) return language;
  return SystemLanguage::Unknown;
}

SystemLanguage SystemInfo::systemLanguage() {
  {
    std::lock_guard lock(G().mutex);
    // Parsing under the lock cannot deadlock, because LanguageOfLocale never takes the mutex.
    if (!G().preferredLocale.empty()) return LanguageOfLocale(G().preferredLocale);
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset. The first non-empty one decides, even when its language
    // is not in the table and the answer is Unknown.
    if (v && *v) return LanguageOfLocale(v);
  }
  return SystemLanguage::English;
}

// Fixed at compile time by the target's predefined macros; a target matching none of them reports
// Linux.
Platform SystemInfo::platform() {
#if defined(__ANDROID__)
  return Platform::Android;
#elif defined(__APPLE__)
  return Platform::MacOS;
#elif defined(_WIN32)
  return Platform::Windows;
#elif defined(__EMSCRIPTEN__)
  return Platform::Web;
#else
  return Platform::Linux;
#endif
}

std::string SystemInfo::deviceModel() {
  const std::string product = ReadLine("/sys/devices/virtual/dmi/id/product_name");
  const std::string vendor = ReadLine("/sys/devices/virtual/dmi/id/sys_vendor");
  if (product.empty()) return "PC";
  // The vendor goes in front only when it is known, so there is never a leading space.
  return vendor.empty() ? product : vendor + " " + product;
}

std::string SystemInfo::graphicsDeviceName() {
  std::lock_guard lock(G().mutex);
  // Returns a copy made under the lock, so a later report cannot change the string the caller
  // holds.
  return G().name;
}

bool SystemInfo::supportsInstancing() {
  std::lock_guard lock(G().mutex);
  return G().instancing;
}

void SystemInfo::ReportPreferredLocale(std::string locale) {
  std::lock_guard lock(G().mutex);
  G().preferredLocale = std::move(locale);
}

void SystemInfo::ReportGraphics(std::string deviceName, bool instancing) {
  std::lock_guard lock(G().mutex);
  G().name = std::move(deviceName);
  G().instancing = instancing;
}

}  // namespace bb::platform
