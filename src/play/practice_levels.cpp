/*
 * Builds the numbered practice levels in code and renders their songs to audio clips. Get checks
 * the number, takes the song's stem and tempo from a table, and adds enemy chunks for five
 * intensities and a difficulty sequence. RenderSong takes such a level, loads the song script its
 * stem names and synthesises the clip.
 */
#include "play/practice_levels.h"

#include <array>

#include "audio/synth/song_renderer.h"
#include "audio/synth/song_script.h"
#include "platform/files.h"
#include "platform/log.h"

namespace bb {
namespace {

struct SongEntry {
  const char* stem;
  float bpm;
};
// The order here is the level order: level n reads entry n - 1, so level 3 is neon_alley at 124
// bpm.
constexpr std::array<SongEntry, PracticeLevels::kCount> kSongs{
    {{"lantern_steps", 92}, {"copper_rain", 110}, {"neon_alley", 124}, {"iron_tide", 138}, {"skyline_rush", 156}}};

SpawnInfo Spawn(const char* kind, bool left, BonusType bonus = BonusType::None, int amount = 0) {
  SpawnInfo info;
  info.prefabPath = kind;
  info.isLeft = left;
  info.bonusType = bonus;
  info.bonusAmount = amount;
  return info;
}

// A chunk of eight beats: enemies on the beats listed, quiet beats between.
EnemyChunk Chunk(std::initializer_list<std::pair<int, SpawnInfo>> spawns) {
  EnemyChunk chunk;
  // Sized up front because spawns are placed by beat index, which must be 0 to 7. Beats not listed
  // keep an empty enemy list, and two spawns on one beat would both be kept.
  chunk.spawnList.resize(8);
  for (const auto& [beat, info] : spawns) chunk.spawnList[static_cast<size_t>(beat)].enemies.push_back(info);
  return chunk;
}

// Five intensity levels; the later levels of the game add the harder kinds.
LevelEnemySet EnemiesFor(int number) {
  LevelEnemySet set;
  for (int d = 0; d < 5; ++d) {
    IntensityLevel level;
    level.difficulty = d;
    const bool heavy = d >= 2;
    const char* strong = heavy ? "Grolm" : "Kappa";
    level.enemyChunkList.push_back(Chunk({{0, Spawn("Kappa", true)}, {4, Spawn("Kappa", false)}}));
    level.enemyChunkList.push_back(
        Chunk({{0, Spawn(strong, false)}, {2, Spawn("Kappa", true)}, {6, Spawn("Kappa", false, BonusType::Health, 1)}}));
    // Chunks add up rather than replace the easier ones: intensity 0 has two, 1 and 2 have three,
    // 3 has four, and 4 has a fifth only from level 4 on.
    if (d >= 1) {
      level.enemyChunkList.push_back(Chunk({{0, Spawn("Kappa_armor", true)},
                                            {3, Spawn("Kappa", false, BonusType::ReachZone, 2)},
                                            {5, Spawn(number >= 2 ? "Jumper" : "Kappa", true)}}));
    }
    if (d >= 3) {
      level.enemyChunkList.push_back(Chunk({{0, Spawn("Grolm_armor", false)},
                                            {2, Spawn(number >= 2 ? "Kappa_fast" : "Kappa", true)},
                                            {4, Spawn("Kappa", false, BonusType::Force, 1)}}));
    }
    if (d == 4 && number >= 4) level.enemyChunkList.push_back(Chunk({{0, Spawn("Miniboss", true)}}));
    set.intesityLevelList.push_back(std::move(level));
  }
  return set;
}

}  // namespace

std::optional<PracticeLevel> PracticeLevels::Get(int number) {
  // Checked before the cast below, where 0 - 1 would wrap to a huge index.
  if (number < 1 || number > kCount) return std::nullopt;
  const SongEntry& song = kSongs[static_cast<size_t>(number - 1)];
  PracticeLevel level;
  level.name = "level" + std::to_string(number);
  level.song = song.stem;
  level.bpm = song.bpm;
  level.enemies = EnemiesFor(number);
  // Rises with the song, falls back for a breath, climbs again.
  level.chunks.difficultySequence = {0, 0, 1, 1, 2, 1, 2, 3, 2, 1, 2, 3, 4, 3, 2, 3, 4, 4, 2, 1};
  return level;
}

std::shared_ptr<platform::AudioClip> PracticeLevels::RenderSong(const PracticeLevel& level) {
  const auto path = platform::Paths::ResourcesFolder() / "songs" / (level.song + ".song");
  const synth::SongParse parse = synth::SongScript::Load(path);
  // A script that does not load is logged and gives a null clip, so callers must check the result.
  if (!parse.song) {
    platform::Log::Error("Not Load: " + path.string());
    return nullptr;
  }
  const synth::PcmBuffer pcm = synth::SongRenderer::Render(*parse.song);
  auto clip = platform::AudioClip::Create(level.song, static_cast<int>(pcm.FrameCount()), pcm.channels, pcm.rate);
  clip->SetData(pcm.samples, 0);
  return clip;
}

}  // namespace bb
