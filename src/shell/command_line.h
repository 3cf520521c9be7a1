#pragma once
// The game's command line.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bb {

struct CommandLine {
  std::optional<int> level;          // --level N
  std::string song;                  // --song FILE.mp3
  std::string difficulty;            // --difficulty relax|normal|hard|terror
  bool autoplay = false;             // --autoplay
  bool headless = false;             // --headless
  std::string results;               // --results FILE.json
  std::string data;                  // --data DIR
  std::optional<unsigned long long> seed;  // --seed N
  std::string replay;                // --replay FILE.xml: watch a saved replay
  std::string saveReplay;            // --save-replay FILE.xml: write the run's replay when it ends
  std::optional<double> restartAt;   // --restart-at SECONDS (a check of the pause and restart)
  int slips = 0;                           // --slips N
  std::optional<int> frameRate;            // --frame-rate N: headless frames a second
  std::string screenshotOn;                // --screenshot-on WHAT
  std::string clockReport;           // --clock-report FILE.json (a line per beat tick)
  // --stall-main S:MS[,S:MS...]: the main thread sleeps MS ms once the song is S s in (a hitch check).
  std::vector<std::pair<double, int>> mainStalls;
  bool help = false;                 // --help, -h
  std::vector<std::string> abilities;  // --ability KEY, repeatable: switched on for this run
  std::string scene;                 // --scene NAME: the menus open there
  // --make-tournament SONG --title T --end "dd/MM/yyyy H:mm" --out DIR [--min-rank N] [--max-rank N]
  std::string makeTournament;
  std::string title;
  std::string endTime;
  std::string out;
  std::optional<int> minRank, maxRank;
  std::string virtualGamepad;        // --virtual-gamepad FILE: a pad pressed by the button names in FILE
  // Tools and switches without a value, as given (e.g. "--demo-ui").
  std::vector<std::string> flags;
  std::vector<std::string> flagValues;  // values of flags that take one, in order

  // Fills `error` and returns nothing on a malformed command line.
  static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string* error);
  static std::string Usage();
  bool Has(const std::string& flag) const;
};

}  // namespace bb
