#pragma once
// The tutorial from the command line (--tutorial): the menus' persistent
// objects, the tutorial started with its own song, and with --autoplay the
// built-in players (TutorialGuide and AutoPlayer). Headless it plays until the
// tutorial leads back to "LevelSelection" (or a time limit) and reports which
// steps were completed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace bb {

struct TutorialReport {
  bool tutorialCompleted = false;  // "TutorialCompleted" stored as "true"
  bool reachedMenu = false;        // "LevelSelection" was loaded at the end
  std::vector<std::string> steps;  // in the order completed
  std::int64_t frames = 0;
  double seconds = 0;  // game time played

  std::string ToJson() const;
};

class TutorialRun {
 public:
  // Game seconds a headless run may take before it gives up.
  static constexpr double kLimitSeconds = 900;

  // `registerMenus` registers the menu scenes ("LevelSelection" among them)
  // into the engine; the tutorial scene is registered here unless the engine has
  // it already. False (logged) when the tutorial cannot start.
  static bool SetUp(platform::Engine& engine, bool autoplay, bool art, std::uint64_t seed,
                    const std::function<void(platform::Engine&)>& registerMenus);
  // One frame of game time (frames of none while the song is still being
  // analysed), then Follow; false when the song cannot be played.
  static bool Step(platform::Engine& engine, TutorialReport* report);
  // Every frame of the tutorial: its completed steps so far (kept when its scene is gone).
  static void Follow(platform::Engine& engine, TutorialReport* report);
  // The whole tutorial headless with a fixed frame time; `resultsPath` (when
  // not empty) gets the report as JSON.
  static bool Play(bool autoplay, std::uint64_t seed, const std::string& resultsPath,
                   const std::function<void(platform::Engine&)>& registerMenus, TutorialReport* report);
};

}  // namespace bb
