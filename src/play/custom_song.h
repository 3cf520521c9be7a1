#pragma once
// A player's own song prepared for a custom run from the command line: the MP3
// decoded, analysed in full with progress reported, and the level manager's
// current track filled from the analysis (the tempo most beats vote for, the
// loudness figures of the full band, the analysis itself).

#include <functional>
#include <string>

#include "platform/engine.h"

namespace bb {

class CustomSong {
 public:
  // Decodes and analyses `path` on an analyser of its own, which survives
  // scene loads so the track's analysis stays valid for the run. `progress`
  // gets 0..1 while the analysis runs. False when the song cannot be read:
  // the reason is logged and, when `why` is given, written there.
  static bool Prepare(platform::Engine& engine, const std::string& path,
                      const std::function<void(float)>& progress = {}, std::string* why = nullptr);
};

}  // namespace bb
