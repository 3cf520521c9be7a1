/*
 * Keeps a level's scores as one XML text in the stored settings. A save takes one of three paths:
 * an absent key gets a one-entry document, a readable list is extended, sorted and written back
 * whole, and an unreadable one is copied aside before a new document replaces it. The nullopt from
 * Load is what selects the last path.
 */
#include "play/local_score_table.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/stored_text.h"
#include "platform/xml_record.h"

namespace bb {
namespace {

using platform::Prefs;

// Line breaks become character references so that the entry stays on its
// one line and reads back unchanged.
std::string EscapeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // One pass over the source text, so the "&" of an inserted reference is not escaped again:
    // "a<b" becomes "a&lt;b".
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#xD;"; break;
      case '\n': out += "&#xA;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string LocalScoreTable::FirstEntryDocument(const LocalScoreEntry& entry) {
  return std::string(R"(<?xml version="1.0" encoding="utf-16"?>)") +
         R"(<items xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")" +
         R"( xmlns:xsd="http://www.w3.org/2001/XMLSchema">)" +
         "<LocalScoreEntry><score>" + std::to_string(entry.score) + "</score><name>" + EscapeText(platform::SanitizeStoredText(entry.name)) +
         "</name></LocalScoreEntry></items>";
}

std::string LocalScoreTable::UnreadableKey(const std::string& levelName) {
  const std::string base = Key(levelName) + "_unreadable";
  std::string side = base;
  // With the plain key and "_2" taken, the loop stops at "_3". Nothing is reserved: the same key
  // comes back until something is stored under it.
  for (int n = 2; Prefs::HasKey(side); ++n) side = base + "_" + std::to_string(n);
  return side;
}

std::optional<std::vector<LocalScoreEntry>> LocalScoreTable::Load(const std::string& levelName) {
  const std::string key = Key(levelName);
  if (!Prefs::HasKey(key)) return std::vector<LocalScoreEntry>{};
  platform::XmlError error;
  auto entries = platform::ReadXmlList<LocalScoreEntry>(Prefs::GetString(key), kRoot, &error);
  if (!entries) platform::Log::Error("Local score table " + key + " cannot be read: " + error.Message());
  return entries;
}

bool LocalScoreTable::SaveLocalScore(const std::string& levelName, int score, const std::string& name) {
  const std::string key = Key(levelName);
  // Sanitised here because the entry may go to WriteXmlList below, without passing through
  // FirstEntryDocument.
  const LocalScoreEntry entry{score, platform::SanitizeStoredText(name)};
  if (!Prefs::HasKey(key)) {
    Prefs::SetString(key, FirstEntryDocument(entry));
    return true;
  }
  auto entries = Load(levelName);
  if (!entries) {
    // The unreadable text is kept under a key of its own before the new table
    // replaces it: nothing the player had is lost, and the new score is kept.
    const std::string side = UnreadableKey(levelName);
    // The key is worked out once before this write; asking again afterwards would give the next
    // free one, and the warning would name the wrong key.
    Prefs::SetString(side, Prefs::GetString(key));
    platform::Log::Warning("Local score table " + key + " kept as " + side + "; a new table is started");
    Prefs::SetString(key, FirstEntryDocument(entry));
    return true;
  }
  entries->push_back(entry);
  // Being stable, the sort leaves equal scores in the order they were saved: a new 10 added to 10
  // and 20 lands between them.
  std::stable_sort(entries->begin(), entries->end(),
                   [](const LocalScoreEntry& a, const LocalScoreEntry& b) { return a.score < b.score; });
  Prefs::SetString(key, platform::WriteXmlList(kRoot, *entries));
  return true;
}

}  // namespace bb
