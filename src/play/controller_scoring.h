#pragma once
// What the game controller keeps of a run's score beyond the combo, the
// multiplier, the misses and the beats played of the RunClock: the best combo,
// the combo's progress towards the next multiplier, the kills, and the HUD it
// writes them to (the multiplier texts, the combo bar, the missed-beat popup).
// The rules live in game_controller_score.cpp; score_rules.h holds the values.

#include <vector>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/label.h"

namespace bb {

class ControllerScoring {
 public:
  // ---- configured by the scene (all optional)
  std::vector<platform::Label*> multiplierTexts;
  platform::Image* comboBar = nullptr;
  platform::GameObject* missedBeatPopup = nullptr;

  // ---- score state
  int maxCombo = 0;
  int comboHits = 0;
  int kills = 0;

  void ResetKills() { kills = 0; }
  int GetKills() const { return kills; }

 protected:
  ControllerScoring() = default;
  ~ControllerScoring() = default;

  platform::RoutineHandle popup_;  // hides the missed-beat popup
};

}  // namespace bb
