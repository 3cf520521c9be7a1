/*
 * Loads the level list from its text resource through ReadJson, logging either failure as an
 * error, and looks levels up by a linear scan.
 */
#include "meta/builtin_levels.h"

#include "platform/files.h"
#include "platform/json_record.h"
#include "platform/log.h"

namespace bb {

using platform::Log;

std::optional<BuiltinLevelList> BuiltinLevelList::Load() {
  const auto text = platform::Resources::LoadText("levels");
  if (!text) {
    Log::Error("Not Load:levels");
    return std::nullopt;
  }
  std::string error;
  auto list = FromText(*text, &error);
  if (!list) Log::Error("Cannot read levels: " + error);
  return list;
}

std::optional<BuiltinLevelList> BuiltinLevelList::FromText(const std::string& text, std::string* error) {
  return platform::ReadJson<BuiltinLevelList>(text, error);
}

// The pointer leads into levels, so it holds only while this list lives and levels is unchanged;
// of duplicates, the first wins.
const BuiltinLevel* BuiltinLevelList::Find(const std::string& leaderboardName) const {
  for (const BuiltinLevel& level : levels) {
    if (level.leaderboardName == leaderboardName) return &level;
  }
  return nullptr;
}

}  // namespace bb
