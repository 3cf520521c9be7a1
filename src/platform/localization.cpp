/*
 * Keeps one process-wide table of the current language's texts, sheet by sheet, and answers
 * lookups from it. SwitchLanguage checks a code against the languages that have a file, then
 * stores it, refills the table and tells the scene's listeners, which can read their new texts
 * back through Get. Before the first switch the table is empty, so lookups find no sheet;
 * Configure returns to that state.
 */
#include "platform/localization.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/xml_entries.h"
#include "platform/language_listener.h"

namespace bb::platform {
namespace {


struct State {
  std::vector<std::string> sheets{Localization::kDefaultSheet};
  // Unset means not searched yet; an empty list means the search found none, and it is not
  // repeated.
  std::optional<std::vector<std::string>> available;  // built on first use
  std::string current;
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> table;
};

State& S() {
  static State state;
  return state;
}

std::string ResourcePath(std::string_view code, std::string_view sheet) {
  return "Languages/" + std::string(code) + "_" + std::string(sheet);
}

// Searching resumes after the inserted text, so one pass turns "&amp;amp;" into "&amp;" and stops
// there. The searched text must not be empty, or the loop would not end.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

void RebuildTable(const std::string& code) {
  State& s = S();
  s.table.clear();
  for (const std::string& sheet : s.sheets) {
    // Created before loading, so a sheet whose file is missing or unreadable still exists: its
    // keys then read as the marker instead of raising the no-sheet error.
    auto& texts = s.table[sheet];
    const auto text = Resources::LoadText(ResourcePath(code, sheet));
    if (!text) continue;
    std::string error;
    const auto entries = ReadXmlEntries(*text, "entry", &error);
    if (!entries) {
      Log::Error("Cannot read the language file " + ResourcePath(code, sheet) + ": " + error);
      continue;
    }
    // A key that appears twice keeps its last text.
    for (const auto& entry : *entries) texts[entry.key] = Localization::DecodeEntryText(entry.text);
  }
}

void Tell(GameObject* object, const std::string& code) {
  for (const auto& component : object->components()) {
    if (auto* listener = dynamic_cast<LanguageListener*>(component.get())) listener->ChangedLanguage(code);
  }
  // Walks a copy, so a listener that adds a child does not invalidate this loop.
  const std::vector<GameObject*> children = object->children();
  for (GameObject* child : children) Tell(child, code);
}

void TellScene(const std::string& code) {
  if (!Engine::HasCurrent()) return;
  for (GameObject* root : Engine::Current().RootObjects()) Tell(root, code);
}

// The order matters: listeners may ask for texts and the current code while being told, so both
// must already be the new ones. A fallback language is stored as the last one too.
void Activate(const std::string& code) {
  S().current = code;
  Prefs::SetString(Localization::kLastLanguageKey, code);
  RebuildTable(code);
  TellScene(code);
}

}  // namespace

const std::vector<std::string>& Localization::Languages() {
  static const std::vector<std::string> codes{"EN", "ZH", "FR", "DE", "IT", "RU", "ES"};
  return codes;
}

void Localization::Configure(std::vector<std::string> sheets) {
  State& s = S();
  s.sheets = std::move(sheets);
  s.available.reset();
  s.current.clear();
  s.table.clear();
}

const std::vector<std::string>& Localization::AvailableLanguages() {
  State& s = S();
  if (s.available) return *s.available;
  s.available.emplace();
  if (s.sheets.empty()) {
    Log::Info("None available");
    return *s.available;
  }
  for (const std::string& code : Languages()) {
    // The first sheet alone decides; a language that lacks other sheets still counts as available.
    if (Resources::FindText(ResourcePath(code, s.sheets.front()))) s.available->push_back(code);
  }
  return *s.available;
}

std::string Localization::NormalizeCode(std::string_view code) {
  std::string upper(code);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto& known = Languages();
  if (std::find(known.begin(), known.end(), upper) != known.end()) return upper;
  Log::Error("ERORR: There is no language: [" + std::string(code) + "]");
  return "EN";
}

// True means the normalized code is now active, so an unknown code gives true when EN has a file.
// False can still mean a change: with no current language, asking for RU when just EN and DE have
// files activates EN and returns false. A language already active stays.
bool Localization::SwitchLanguage(std::string_view requested) {
  const std::string code = NormalizeCode(requested);
  const auto& available = AvailableLanguages();
  if (std::find(available.begin(), available.end(), code) != available.end()) {
    Activate(code);
    return true;
  }
  State& s = S();
  Log::Error("Could not switch from language " + s.current + " to " + code);
  if (!s.current.empty()) return false;
  if (!available.empty()) {
    const std::string first = available.front();
    Activate(first);
    Log::Info("Switched to " + first + " instead");
    return false;
  }
  Log::Error("Please verify that you have the file: Resources/Languages/" + code);
  return false;
}

std::string Localization::Get(std::string_view key) {
  const State& s = S();
  return Get(key, s.sheets.empty() ? std::string_view{} : std::string_view(s.sheets.front()));
}

// An unknown sheet gives an empty string and a logged error; a missing key gives the marker
// without logging.
std::string Localization::Get(std::string_view key, std::string_view sheet) {
  const State& s = S();
  const auto texts = s.table.find(sheet);
  if (texts == s.table.end()) {
    Log::Error("The sheet with title \"" + std::string(sheet) + "\" does not exist!");
    return {};
  }
  const auto text = texts->second.find(key);
  if (text == texts->second.end()) return "#!#" + std::string(key) + "#!#";
  return text->second;
}

bool Localization::HasKey(std::string_view key) {
  const State& s = S();
  return !s.sheets.empty() && HasKey(key, s.sheets.front());
}

bool Localization::HasKey(std::string_view key, std::string_view sheet) {
  const State& s = S();
  const auto texts = s.table.find(sheet);
  return texts != s.table.end() && texts->second.find(key) != texts->second.end();
}

const std::string& Localization::CurrentLanguage() { return S().current; }

std::optional<std::filesystem::path> Localization::LoadLocalizedAsset(std::string_view name) {
  const State& s = S();
  if (s.current.empty()) return std::nullopt;
  const std::string path = "Languages/Assets/" + s.current + "/" + std::string(name);
  if (auto picture = Resources::FindPicture(path)) return picture;
  return Resources::FindText(path);
}

// Trimming precedes decoding, so a written backslash-n at either end survives as a line break. The
// ampersand comes last so that "&amp;lt;" ends as the literal "&lt;" and not as "<".
std::string Localization::DecodeEntryText(std::string_view raw) {
  while (!raw.empty() && IsSpace(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && IsSpace(raw.back())) raw.remove_suffix(1);
  std::string text(raw);
  ReplaceAll(text, "\\n", "\n");
  ReplaceAll(text, "&apos;", "'");
  ReplaceAll(text, "&quot;", "\"");
  ReplaceAll(text, "&gt;", ">");
  ReplaceAll(text, "&lt;", "<");
  ReplaceAll(text, "&amp;", "&");
  return text;
}

std::optional<std::vector<std::string>> Localization::FileKeys(std::string_view code, std::string_view sheet) {
  const auto text = Resources::LoadText(ResourcePath(code, sheet));
  if (!text) return std::nullopt;
  const auto entries = ReadXmlEntries(*text, "entry");
  if (!entries) return std::nullopt;
  std::vector<std::string> keys;
  for (const auto& entry : *entries) keys.push_back(entry.key);
  return keys;
}

}  // namespace bb::platform
