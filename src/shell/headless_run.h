#pragma once
// A whole run from the command line (--level N ... --headless): builds the
// level manager and the play scene, plays the level to its end as fast as the
// CPU allows with a fixed frame time, and writes the run's numbers.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "level/run_counts.h"
#include "platform/engine.h"
#include "level/difficulty.h"
#include "platform/png_image.h"
#include "shell/main_action_scene.h"
#include "play/timing_stats.h"

namespace bb {

struct Replay;
struct TournamentEvent;

struct RunRequest {
  int level = 1;
  std::string songPath;  // a player's own MP3 instead of the level's song
  // A custom run of the built-in default track (set: its song name) instead of a file.
  std::string customBuiltinSong;
  float customBpm = 0;  // a custom run's tempo as chosen (doubled or halved); 0: as analysed
  Difficulty difficulty = Difficulty::Normal;
  bool autoplay = false;
  std::uint64_t seed = 1;
  int slips = 0;  // the built-in player's presses off the beat, per 100
  std::string resultsPath;  // empty: no file
  // Abilities switched on for this run only, by catalogue key.
  std::vector<std::string> abilities;
  std::string clockReportPath;  // a line per beat tick: when it ticked and when it was heard
  std::vector<std::pair<double, int>> mainStalls;  // in a window: (song seconds, ms) the main thread sleeps
  bool fromStartScreen = false;  // the menu key goes back to it
  std::string arenaName;    // empty: the level's own
  double frameSeconds = 1.0 / 60.0;
  // Watch this replay: its level and difficulty replace `level` and `difficulty`.
  std::shared_ptr<Replay> replay;
  std::string saveReplayPath;  // empty: the run's replay is not written
  bool keepProgress = false;   // the built-in player's run is named for the board like the player's
  // A tournament event played on `songPath`: its level documents, tempo, board, arena and difficulty.
  std::shared_ptr<const TournamentEvent> tournament;
  // A custom or tournament song's waveform picture as its screen drew it; null: none shown.
  std::shared_ptr<const platform::PngImage> waveform;
};

struct RunReport {
  RunOutcome outcome;
  float songTime = 0;
  std::int64_t frames = 0;
  double frameMicrosMedian = 0;
  double frameMicrosP99 = 0;
  std::string abilitiesJson;  // the run's abilities and what they did; empty: none
  RunCounts counts;
  TimingStats timing;  // the judged presses against the heard beat

  std::string ToJson() const;
  // The outcome, song time, timing, counts and abilities of the play scene's
  // run as it stands (frames and frame times are the caller's).
  static RunReport OfCurrentRun();
};

class HeadlessRun {
 public:
  // Puts the level manager, the autoplayer when asked and the play scene into
  // `engine`; the song's length in seconds, or 0 (and the reason logged, and
  // written to `why` when given) when the level cannot be set up. `art` adds
  // the figures and the camera, and shows a player's song's analysis on screen.
  static double SetUp(platform::Engine& engine, const RunRequest& request, bool art, std::string* why = nullptr);
  // False (and the reason logged) when the level or its scene cannot be set up.
  static bool Play(const RunRequest& request, RunReport* report);
  // --difficulty's word; nothing for another one.
  static bool ParseDifficulty(const std::string& word, Difficulty* difficulty);
  // The median and the 99th percentile of the samples (zero for none).
  static void Percentiles(std::vector<double> samples, double* median, double* p99);
};

}  // namespace bb
