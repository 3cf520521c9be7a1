#pragma once
// What the game controller keeps of a run's course: the start pause and the
// sync phase with its meter, the song's progress (bar and waveform), pause
// with its menu and the replay overlay, the slow-down effect, and whether the
// song loops instead of ending the run. The steps live in
// game_controller_run.cpp.

#include <string>

#include "platform/engine.h"
#include "platform/image.h"
#include "play/slow_down_effect.h"

namespace bb {

class WaveformDisplay;

class ControllerRunFlow {
 public:
  // ---- configured by the scene (all optional)
  platform::Image* songProgressBar = nullptr;
  // A custom or tournament song's waveform above the progress bar, filled as the song plays.
  WaveformDisplay* waveformDisplay = nullptr;
  platform::GameObject* syncIndicator = nullptr;
  platform::Image* syncMeter = nullptr;
  platform::GameObject* pauseMenu = nullptr;
  platform::GameObject* gamepadUI = nullptr;
  platform::GameObject* touchUI = nullptr;
  platform::GameObject* replayOverlay = nullptr;
  platform::Image* replayPauseButtonImage = nullptr;
  std::string playSprite, pauseSprite;
  platform::GameObject* doubleTempoIndicator = nullptr;
  SlowDownEffect* slowDownEffect = nullptr;
  // At the end of the song restart it instead of ending the run.
  bool loopSong = false;

  // ---- run state
  bool timerRunning = false;
  int syncCount = 0;
  float songLength = 0;
  int syncConfidence = 0;

 protected:
  ControllerRunFlow() = default;
  ~ControllerRunFlow() = default;

  float unreportedPlayTime_ = 0;
  platform::RoutineHandle slowDown_;
};

}  // namespace bb
