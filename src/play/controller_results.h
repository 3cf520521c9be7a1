#pragma once
// What the game controller keeps for handing a finished run over: the end
// banner with its victory and defeat pictures, the results screen and its
// gamepad navigation, the name dialog of the local score table, and whether
// the run has ended. The steps (reward, leaderboard score, local score) live
// in game_controller_results.cpp.

#include <cstdint>
#include <string>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/ui/input_field.h"
#include "play/results_display.h"

namespace bb {

class ControllerResults {
 public:
  // ---- configured by the scene (all optional)
  platform::GameObject* resultsScreen = nullptr;
  ResultsDisplay* results = nullptr;
  platform::GameObject* gamepadResultsNavigation = nullptr;
  platform::GameObject* endBanner = nullptr;
  platform::Image* endBannerImage = nullptr;
  platform::Animator* endBannerAnimator = nullptr;
  std::string victoryPicture, defeatPicture;
  platform::GameObject* nameDialog = nullptr;
  platform::InputField* nameField = nullptr;

  bool runEnded() const { return runEnded_; }

 protected:
  ControllerResults() = default;
  ~ControllerResults() = default;

  bool runEnded_ = false;
  std::int64_t nameClosedFrame_ = -1;  // frame the name dialog was closed on
};

}  // namespace bb
