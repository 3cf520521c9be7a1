/*
 * Reads enemy sets from built-in resources or supplied text and writes them back as XML. Both
 * loaders end in the same record reader, while Save and WriteSample share one file writer.
 */
#include "level/level_enemy_set.h"

#include <string>

#include "level/level_document.h"
#include "platform/files.h"

namespace bb {

std::optional<LevelEnemySet> LevelEnemySet::Load(std::string_view fileName, platform::XmlError* error) {
  return level_document::Load<LevelEnemySet>(fileName, level_document::Missing::Log, error);
}

std::optional<LevelEnemySet> LevelEnemySet::FromText(std::string_view text, platform::XmlError* error) {
  return platform::ReadXml<LevelEnemySet>(text, error);
}

bool LevelEnemySet::Save(const LevelEnemySet& set, std::string_view fileName) {
  // The file name is resolved beneath the data folder, whereas WriteSample uses its path as given.
  return level_document::Write(platform::SafeChildPath(platform::Paths::DataFolder(), fileName),
                               platform::WriteXml(set));
}

bool LevelEnemySet::WriteSample(const std::filesystem::path& path) {
  return level_document::Write(path, platform::WriteXml(Sample()));
}

// Builds 5 x 3 = 15 chunks of 3 beats with 2 enemies each, 90 spawns in all. The loudness windows
// stay at 0 to 0, so Contains accepts only magnitude 0.
LevelEnemySet LevelEnemySet::Sample() {
  constexpr int kLevels = 5;
  constexpr int kChunks = 3;
  constexpr int kBeats = 3;
  LevelEnemySet set;
  for (int d = 0; d < kLevels; ++d) {
    IntensityLevel level;
    level.difficulty = d;
    for (int c = 0; c < kChunks; ++c) {
      // For d = 2 and c = 1 the left path becomes "Mob Level2 Chunk1 PATH (left)".
      const std::string path = "Mob Level" + std::to_string(d) + " Chunk" + std::to_string(c) + " PATH ";
      SpawnInfo left;
      left.prefabPath = path + "(left)";
      left.isLeft = true;
      SpawnInfo right;
      right.prefabPath = path + "(right)";
      right.isLeft = false;
      BeatSpawnInfo beat{{left, right}};
      EnemyChunk chunk;
      chunk.spawnList.assign(kBeats, beat);
      level.enemyChunkList.push_back(std::move(chunk));
    }
    set.intesityLevelList.push_back(std::move(level));
  }
  return set;
}

}  // namespace bb
