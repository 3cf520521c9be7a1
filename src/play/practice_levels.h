#pragma once
// The levels a run can start from the command line while the built-in level
// list is not there yet: level N plays the Nth song of data/songs (ordered by
// tempo) against an enemy set and chunk sequence made here.

#include <memory>
#include <optional>
#include <string>

#include "level/level_chunk_set.h"
#include "level/level_enemy_set.h"
#include "platform/audio_clip.h"

namespace bb {

struct PracticeLevel {
  std::string name;   // "level1" ...
  std::string song;   // song script stem under songs/
  float bpm = 0;
  LevelEnemySet enemies;
  LevelChunkSet chunks;
};

class PracticeLevels {
 public:
  static constexpr int kCount = 5;
  // Level 1 .. kCount; nothing for another number.
  static std::optional<PracticeLevel> Get(int number);
  // Renders the level's song with the synthesiser (deterministic); null and a
  // logged reason when its script cannot be read.
  static std::shared_ptr<platform::AudioClip> RenderSong(const PracticeLevel& level);
};

}  // namespace bb
