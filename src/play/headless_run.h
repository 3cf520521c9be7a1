#pragma once
// A whole run from the command line (--level N ... --headless): builds the
// level manager and the play scene, plays the level to its end as fast as the
// CPU allows with a fixed frame time, and writes the run's numbers.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "play/difficulty.h"
#include "play/main_action_scene.h"
#include "play/timing_stats.h"

namespace bb {

struct RunRequest {
  int level = 1;
  std::string songPath;  // a player's own MP3 instead of the level's song
  Difficulty difficulty = Difficulty::Normal;
  bool autoplay = false;
  std::uint64_t seed = 1;
  std::string resultsPath;  // empty: no file
  std::string clockReportPath;  // a line per beat tick: when it ticked and when it was heard
  std::vector<std::pair<double, int>> mainStalls;  // in a window: (song seconds, ms) the main thread sleeps
  bool fromStartScreen = false;  // the menu key goes back to it
  double frameSeconds = 1.0 / 60.0;
};

struct RunReport {
  RunOutcome outcome;
  float songTime = 0;
  std::int64_t frames = 0;
  double frameMicrosMedian = 0;
  double frameMicrosP99 = 0;
  TimingStats timing;  // the judged presses against the heard beat

  std::string ToJson() const;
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
