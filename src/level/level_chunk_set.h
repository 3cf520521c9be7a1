#pragma once
// The order in which a built-in level visits its enemy set's intensity
// levels: one `difficulty` value per chunk played.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/record.h"
#include "platform/xml_record.h"

namespace bb {

struct LevelChunkSet {
  std::vector<int> difficultySequence;
  BB_RECORD(LevelChunkSet, difficultySequence)
  BB_RANGES({.name = "difficultySequence", .min = 0, .max = 99, .minItems = 1, .maxItems = 100000})
  bool operator==(const LevelChunkSet&) const = default;

  // The built-in chunk set named by `fileName` (level_resource.h). A missing
  // resource gives no set without a word; a malformed one is logged.
  static std::optional<LevelChunkSet> Load(std::string_view fileName, platform::XmlError* error = nullptr);
  static std::optional<LevelChunkSet> FromText(std::string_view text, platform::XmlError* error = nullptr);
  // Developer tool: writes Sample() to `path`.
  static bool WriteSample(const std::filesystem::path& path);
  // The sequence 0, 0, 0, 0, 2, 1, 2, 0, 0.
  static LevelChunkSet Sample();
};

}  // namespace bb
