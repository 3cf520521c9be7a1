#pragma once
// A level's enemies: its intensity levels, each a pool of chunks of beats.
// Built-in sets are resources under "Rating/"; tournament sets arrive as text.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/intensity_level.h"
#include "platform/record.h"
#include "platform/xml_record.h"

namespace bb {

struct LevelEnemySet {
  // The element name has lost the second "n" of "intensity"; files depend on it.
  std::vector<IntensityLevel> intesityLevelList;
  BB_RECORD(LevelEnemySet, intesityLevelList)
  BB_RANGES({.name = "intesityLevelList", .minItems = 1, .maxItems = 100})
  bool operator==(const LevelEnemySet&) const = default;

  // The built-in set named by `fileName` (level_resource.h). A missing
  // resource logs "Not Load:" with the resource name; a malformed one logs
  // why it cannot be read. Either way no set.
  static std::optional<LevelEnemySet> Load(std::string_view fileName, platform::XmlError* error = nullptr);
  // A downloaded set; a malformed document gives no set and the reason in `error`.
  static std::optional<LevelEnemySet> FromText(std::string_view text, platform::XmlError* error = nullptr);
  // Developer tool: writes the set to the data folder as `fileName`.
  static bool Save(const LevelEnemySet& set, std::string_view fileName);
  // Developer tool: writes Sample() to `path`.
  static bool WriteSample(const std::filesystem::path& path);
  // Five levels (difficulty 0 to 4) of three chunks; every chunk repeats one
  // beat three times, and that beat names its level and chunk on both sides.
  static LevelEnemySet Sample();
};

}  // namespace bb
