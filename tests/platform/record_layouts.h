/*
 * Declares plain value types that nest into whole documents, each naming its fields once more in
 * BB_RECORD so that generic code can walk them. A LevelEnemySet holds intensity levels, which hold
 * chunks, then beats, then single spawns; a Replay reuses the same beat type with a time beside
 * it, next to the player's actions and the miniboss steps. The defaulted comparisons go through
 * all members down the nesting, so a test can write a record, read it back and compare the two
 * with one ==.
 */
#pragma once
// The game's stored records in their on-disk layout, declared the way the game
// declares them: the XML tests and the reader's fuzz target read and write these.

#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"

namespace bb::test {

// The values stand both in the enum and in BB_ENUM, so one added here has to be added to the
// second list as well.
enum class BonusType { None, ReachZone, Health, Force, WeaponSword, WeaponDisc, WeaponScythe };
BB_ENUM(BonusType, None, ReachZone, Health, Force, WeaponSword, WeaponDisc, WeaponScythe)

enum class Difficulty { Relax, Normal, Hard, Terror };
BB_ENUM(Difficulty, Relax, Normal, Hard, Terror)

enum class ActionDirection { Up, Down, Left, Right };
BB_ENUM(ActionDirection, Up, Down, Left, Right)

enum class MinibossStep { None, Jump, Armor, Null };
// Written out by hand because one text differs from its enumerator: Null is stored as "NULL".
// BB_ENUM takes the enumerators themselves, and NULL cannot be one, being a standard macro.
constexpr auto EnumNames(MinibossStep) {
  return platform::MakeEnumTable<MinibossStep>("MinibossStep", {{MinibossStep::None, "None"},
                                                                {MinibossStep::Jump, "Jump"},
                                                                {MinibossStep::Armor, "Armor"},
                                                                {MinibossStep::Null, "NULL"}});
}

enum class AbilityState { Locked, Unlocked, Active };
BB_ENUM(AbilityState, Locked, Unlocked, Active)

struct SpawnInfo {
  std::string prefabPath;
  bool isLeft = true;
  float frontBox = 0;
  float backBox = 0;
  BonusType bonusType = BonusType::None;
  int bonusAmount = 0;
  std::string replayID;
  // A field left out of this list would still take part in ==, so a round trip would show the loss
  // as soon as the field held something other than its default.
  BB_RECORD(SpawnInfo, prefabPath, isLeft, frontBox, backBox, bonusType, bonusAmount, replayID)
  bool operator==(const SpawnInfo&) const = default;
};

struct BeatSpawnInfo {
  std::vector<SpawnInfo> enemies;
  BB_RECORD(BeatSpawnInfo, enemies)
  bool operator==(const BeatSpawnInfo&) const = default;
};

struct EnemyChunk {
  std::vector<BeatSpawnInfo> spawnList;
  BB_RECORD(EnemyChunk, spawnList)
  bool operator==(const EnemyChunk&) const = default;
};

struct IntensityLevel {
  bool doubleTempo = false;
  float minMag = 0;
  float maxMag = 0;
  // A plain number here, whereas Replay stores its difficulty as the Difficulty enum.
  int difficulty = 0;
  std::vector<EnemyChunk> enemyChunkList;
  BB_RECORD(IntensityLevel, doubleTempo, minMag, maxMag, difficulty, enemyChunkList)
  bool operator==(const IntensityLevel&) const = default;
};

struct LevelEnemySet {
  // The field is spelled the same way in the record list below; the two have to change together,
  // and the spelling belongs to the stored layout.
  std::vector<IntensityLevel> intesityLevelList;
  BB_RECORD(LevelEnemySet, intesityLevelList)
  bool operator==(const LevelEnemySet&) const = default;
};

struct LevelChunkSet {
  std::vector<int> difficultySequence;
  BB_RECORD(LevelChunkSet, difficultySequence)
  bool operator==(const LevelChunkSet&) const = default;
};

struct PositionStamp {
  std::string id;
  float x = 0;
  BB_RECORD(PositionStamp, id, x)
  bool operator==(const PositionStamp&) const = default;
};

struct ActionSnapshot {
  float playerX = 0;
  std::vector<PositionStamp> positions;
  BB_RECORD(ActionSnapshot, playerX, positions)
  bool operator==(const ActionSnapshot&) const = default;
};

struct RecordedAction {
  ActionDirection direction = ActionDirection::Up;
  float time = 0;
  ActionSnapshot snapshot;
  BB_RECORD(RecordedAction, direction, time, snapshot)
  bool operator==(const RecordedAction&) const = default;
};

struct RecordedBeatSpawn {
  // Wraps the beat instead of repeating its fields, so the enemies sit one level deeper than in an
  // EnemyChunk.
  BeatSpawnInfo beat;
  float time = 0;
  BB_RECORD(RecordedBeatSpawn, beat, time)
  bool operator==(const RecordedBeatSpawn&) const = default;
};

struct MinibossSteps {
  std::vector<MinibossStep> steps;
  BB_RECORD(MinibossSteps, steps)
  bool operator==(const MinibossSteps&) const = default;
};

struct Replay {
  // Optional fields keep "not there" apart from "there but empty": an unset name is not equal to
  // an empty one, and an unset list is not equal to a list of no elements. The plain fields have
  // no such third state and fall back to their defaults.
  std::optional<std::string> name;
  bool isCustom = false;
  std::optional<std::string> levelName;
  std::optional<std::string> extraText;
  int extraNumber = 0;
  Difficulty difficulty = Difficulty::Relax;
  std::optional<std::vector<RecordedBeatSpawn>> beatSpawns;
  std::optional<std::vector<RecordedAction>> actions;
  std::optional<std::vector<MinibossSteps>> minibossSteps;
  BB_RECORD(Replay, name, isCustom, levelName, extraText, extraNumber, difficulty, beatSpawns, actions,
            minibossSteps)
  bool operator==(const Replay&) const = default;
};

struct CustomTrackInfo {
  float avgMagnitude = 0;
  float minMagnitude = 0;
  float maxMagnitude = 0;
  float bpm = 0;
  float length = 0;
  std::optional<std::string> imagePath;
  std::optional<std::string> songSource;
  std::optional<std::string> trackName;
  BB_RECORD(CustomTrackInfo, avgMagnitude, minMagnitude, maxMagnitude, bpm, length, imagePath, songSource,
            trackName)
  bool operator==(const CustomTrackInfo&) const = default;
};

struct AbilityEntry {
  std::optional<std::string> name;
  AbilityState state = AbilityState::Locked;
  BB_RECORD(AbilityEntry, name, state)
  bool operator==(const AbilityEntry&) const = default;
};

struct AbilityList {
  std::optional<std::vector<AbilityEntry>> abilities;
  int currentExp = 0;
  BB_RECORD(AbilityList, abilities, currentExp)
  bool operator==(const AbilityList&) const = default;
};

// The local score table: a document whose root "items" is the list itself.
struct LocalScoreEntry {
  // Describes one element only; there is no record type for the list around it.
  int score = 0;
  std::optional<std::string> name;
  BB_RECORD(LocalScoreEntry, score, name)
  bool operator==(const LocalScoreEntry&) const = default;
};

}  // namespace bb::test
