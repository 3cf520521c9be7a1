#pragma once
// What the menus share (Menus::Register in shell/ puts their scenes
// together): the level manager, experience store and menu audio they keep,
// and the pick that ends them. A level or song picked
// there is recorded and ends the loop a moment later (so its click is heard);
// the caller plays it and comes back to the level list with the played level
// chosen again.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/difficulty.h"
#include "platform/engine.h"
#include "platform/png_image.h"
#include "play/level_manager.h"
#include "play/track_info.h"

namespace bb {

struct Replay;
struct TournamentEvent;

// A run of the custom-track screen: its track (the song file, or the built-in
// default track when `builtinSong` is set) at the tempo the screen shows.
struct CustomPick {
  bool fromCustomScreen = false;
  std::string builtinSong;
  float bpm = 0;  // 0: as analysed
};

struct FrontEndPick {
  int level = 0;         // 1.. for a built-in level; 0 for the player's song
  std::string songPath;  // set for the player's song
  Difficulty difficulty = Difficulty::Normal;
  std::string arenaName;  // the arena chosen in the level list; empty: the level's own
  std::shared_ptr<Replay> replay;  // set: watch this replay of the level
  std::shared_ptr<TournamentEvent> tournament;  // set: play this event on `songPath`
  CustomPick custom;
  // The song's waveform as its screen drew it (custom and tournament runs), shown during the run.
  std::shared_ptr<const platform::PngImage> waveform;
};

class FrontEnd {
 public:
  // What the level list keeps between visits (a run in between rebuilds the
  // level manager): the played level, the difficulty and where the list was.
  // The custom track and the tournaments as the level manager held them when
  // the menus were left (the track's analysis and clip are not kept: a run
  // decodes and analyses for itself).
  struct Memory : KeptAcrossRuns {
    Difficulty difficulty = Difficulty::Normal;
    std::string leaderboardName;
    bool fromLevelList = false;
    float levelListScroll = 0;
  };

  // The level manager, experience store and menu audio of the menus, when the
  // engine has none yet; the level manager takes what Memory kept.
  static void EnsurePersistent(platform::Engine& engine);

  static const std::optional<FrontEndPick>& Pick();
  // Records the pick and ends the engine's loop a moment later; what the level
  // manager holds of the custom track and the tournaments is kept in memory().
  static void Choose(platform::Engine& engine, FrontEndPick pick);
  static void ForgetPick();
  static Memory& memory();

  // A line the main menu shows under the song field next time (why the last
  // song could not be played), with that song's path back in the field.
  static void SetProblem(std::string text, std::string songPath);
  // Taken (and cleared) by the main menu when it is built.
  static std::pair<std::string, std::string> TakeProblem();
};

}  // namespace bb
