#pragma once
// A built-in level's local score table, kept in the stored settings under
// "local_" + the level's name as an XML document whose root "items" lists
// LocalScoreEntry records in ascending order of score.

#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"

namespace bb {

struct LocalScoreEntry {
  int score = 0;
  std::string name;
  BB_RECORD(LocalScoreEntry, score, name)
};

class LocalScoreTable {
 public:
  static constexpr const char* kRoot = "items";
  static std::string Key(const std::string& levelName) { return "local_" + levelName; }

  // Adds an entry and keeps the table sorted. A level's first entry is stored
  // unindented, later writes indented, as the game has always stored them.
  // A stored table that cannot be read is moved, as it stands, to the first
  // free key of UnreadableKey and a new table holding the entry is written.
  static bool SaveLocalScore(const std::string& levelName, int score, const std::string& name);
  // The stored entries; none when the key is absent, nullopt when unreadable.
  static std::optional<std::vector<LocalScoreEntry>> Load(const std::string& levelName);
  // Where an unreadable table is kept: "local_<level>_unreadable", or with
  // "_2", "_3" ... when that key is taken by an earlier one.
  static std::string UnreadableKey(const std::string& levelName);
  // The one-entry document of a level's first score, on a single line.
  static std::string FirstEntryDocument(const LocalScoreEntry& entry);
};

}  // namespace bb
