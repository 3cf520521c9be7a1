#pragma once
// The game's own levels as listed in the resource "levels" (data/levels.json):
// per level its song script, tempo, arena, level files and unlock data.

#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"

namespace bb {

struct BuiltinLevel {
  std::string name;             // display name
  std::string song;             // script songs/<song>.song
  float bpm = 0;
  std::string arenaName;        // arenas/<arenaName>.json
  std::string enemySetFile;     // Relax and Normal
  std::string enemySetFileHard; // Hard and Terror
  std::string chunkSetFile;     // empty for the custom track, whose chunks follow its loudness
  std::string description;
  std::string leaderboardName;
  int expReward = 0;
  std::string nextLevelKey;     // stored-settings key written "true" on a victory; empty for the last
  int requiredLevel = 0;
  BB_RECORD(BuiltinLevel, name, song, bpm, arenaName, enemySetFile, enemySetFileHard, chunkSetFile, description,
            leaderboardName, expReward, nextLevelKey, requiredLevel)
  BB_RANGES({.name = "bpm", .min = 40, .max = 300}, {.name = "expReward", .min = 0, .max = 1000000},
            {.name = "requiredLevel", .min = 0, .max = 1000})
  bool operator==(const BuiltinLevel&) const = default;
};

struct BuiltinLevelList {
  std::vector<BuiltinLevel> levels;  // in list order
  BuiltinLevel customTrack;          // the default custom track
  BB_RECORD(BuiltinLevelList, levels, customTrack)
  BB_RANGES({.name = "levels", .minItems = 1, .maxItems = 1000})

  // Reads the resource "levels"; a missing or malformed list is logged and
  // gives nothing.
  static std::optional<BuiltinLevelList> Load();
  static std::optional<BuiltinLevelList> FromText(const std::string& text, std::string* error = nullptr);
  // The level whose leaderboard name is `leaderboardName`, or null.
  const BuiltinLevel* Find(const std::string& leaderboardName) const;
};

}  // namespace bb
