/*
 * Collects the running level's recordings into a replay for saving, and sets up the level manager
 * to play a replay back.
 */
#include "meta/replay_run.h"

#include "combat/player_character.h"
#include "level/enemy_spawner.h"
#include "platform/xml_record.h"
#include "play/level_manager.h"

namespace bb {

Replay ReplayRun::OfCurrentRun(const std::string& name) {
  Replay replay;
  replay.name = name;
  const LevelManager* level = LevelManager::Instance;
  if (level) {
    replay.difficulty = level->difficulty;
    replay.isCustom = level->customMode;
  }
  // A custom run keeps just its name, difficulty and custom flag; the level name and recordings
  // stay absent.
  if (replay.isCustom) return replay;
  replay.levelName = level ? level->levelName : std::string();
  const PlayerCharacter* fighter = PlayerCharacter::Instance;
  const EnemySpawner* spawner = EnemySpawner::Instance;
  replay.actions = fighter ? fighter->recordedActions : std::vector<RecordedAction>{};
  // Without a fighter the list is present but empty, which differs from the absent hits of older
  // replays.
  replay.hits = fighter ? fighter->recordedHits : std::vector<RecordedHit>{};
  replay.beatSpawns = spawner ? spawner->recordedSpawns : std::vector<RecordedBeatSpawn>{};
  replay.minibossSteps = spawner ? spawner->recordedMinibossSteps : std::vector<MinibossSteps>{};
  return replay;
}

bool ReplayRun::WriteCurrentRun(const std::filesystem::path& path, std::string* error) {
  std::string name = path.stem().string();
  // The prefix has 7 characters, so "replay_boss.xml" gives "boss"; a bare "replay_" is kept
  // whole.
  if (name.rfind("replay_", 0) == 0 && name.size() > 7) name = name.substr(7);
  return platform::WriteXmlFile(path, OfCurrentRun(name), error);
}

void ReplayRun::Watch(LevelManager& level, std::shared_ptr<Replay> replay) {
  // Read before the move below, which leaves the pointer null.
  level.difficulty = replay->difficulty;
  level.replay = std::move(replay);
  level.replayMode = true;
}

}  // namespace bb
