/*
 * Turns XML into a level's difficulty order through the shared document helpers, and writes a
 * sample of it.
 */
#include "level/level_chunk_set.h"

#include "level/level_document.h"

namespace bb {

std::optional<LevelChunkSet> LevelChunkSet::Load(std::string_view fileName, platform::XmlError* error) {
  // Quiet only drops the log line for an absent resource; `error`, when given, is still filled in.
  return level_document::Load<LevelChunkSet>(fileName, level_document::Missing::Quiet, error);
}

std::optional<LevelChunkSet> LevelChunkSet::FromText(std::string_view text, platform::XmlError* error) {
  return platform::ReadXml<LevelChunkSet>(text, error);
}

bool LevelChunkSet::WriteSample(const std::filesystem::path& path) {
  return level_document::Write(path, platform::WriteXml(Sample()));
}

LevelChunkSet LevelChunkSet::Sample() {
  return {.difficultySequence = {0, 0, 0, 0, 2, 1, 2, 0, 0}};
}

}  // namespace bb
