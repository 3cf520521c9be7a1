#pragma once
// A saved run: the beats the spawner launched, the player's actions and the
// miniboss step lists, each stamped with the song time. Kept as XML files
// "replays/replay_<name>.xml" in the data folder; the level list loads them,
// lists a level's replays and plays one back.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "combat/action_direction.h"
#include "combat/recorded_hit.h"
#include "level/miniboss_steps.h"
#include "level/recorded_beat_spawn.h"
#include "platform/record.h"
#include "level/difficulty.h"

namespace bb {

struct Replay {
  std::optional<std::string> name;
  bool isCustom = false;
  std::optional<std::string> levelName;  // absent for a custom run
  std::optional<std::string> extraText;  // never set
  int extraNumber = 0;                   // never set
  Difficulty difficulty = Difficulty::Relax;
  std::optional<std::vector<RecordedBeatSpawn>> beatSpawns;
  std::optional<std::vector<RecordedAction>> actions;
  std::optional<std::vector<MinibossSteps>> minibossSteps;
  // The blows the fighter took; absent in replays saved before they were kept
  // (those let the enemies strike again).
  std::optional<std::vector<RecordedHit>> hits;
  BB_RECORD(Replay, name, isCustom, levelName, extraText, extraNumber, difficulty, beatSpawns, actions,
            minibossSteps, hits)
  bool operator==(const Replay&) const = default;
};

enum class ReplaySave {
  Saved,
  NameTaken,  // a replay of that name exists and replacing was not allowed: nothing written
  Failed,
};

class ReplayStore {
 public:
  // The data folder's "replays".
  static std::filesystem::path Folder();
  // "replay_" + the name + ".xml" inside Folder(); a name with path separators
  // or relative parts keeps only its last component, so it never leads outside.
  static std::filesystem::path PathFor(const std::string& name);
  static bool Exists(const std::string& name);

  // The default name of a save at `local` time: "MM-dd-yyyy_h-mm", the hour on
  // the 12-hour clock without a leading zero (03-07-2026_4-05).
  static std::string DefaultName(const std::tm& local);
  // The default name, or, when a replay of that name exists already (a second
  // save in the same minute, or at the same clock time in the other half of the
  // day), the first free one of "<name>_2", "<name>_3", ...
  static std::string FreeDefaultName(const std::tm& local);

  // Writes the replay under its name (atomically; the folder is made when
  // missing). An existing file of that name is replaced only when
  // `replaceExisting`; otherwise NameTaken and the old file stays as it was.
  static ReplaySave Save(const Replay& replay, bool replaceExisting, std::string* error = nullptr);
  // Every "*.xml" of the folder that reads as a replay, in listing order; a
  // file that does not is skipped with "REPLAY READ FAILD: ..." logged.
  static std::vector<Replay> LoadAll();
  static std::optional<Replay> LoadFile(const std::filesystem::path& path, std::string* error = nullptr);
};

// The replays the level list knows: read at its start, listed per level.
class ReplayLibrary {
 public:
  // Reads the folder again (no folder: no replays).
  static void LoadReplays();
  // The loaded replays of a built-in level, in loaded order (custom runs never).
  static std::vector<Replay> ReplaysForLevel(const std::string& levelName);
  static const std::vector<Replay>& Loaded();

 private:
  static std::vector<Replay>& List();
};

}  // namespace bb
