#pragma once
// A plain results panel: one label with the run's numbers and the experience
// gained. Stands where the full results screen will be.

#include <string>

#include "platform/game_object.h"
#include "platform/label.h"
#include "play/results_display.h"

namespace bb {

class ResultsPanel : public platform::Behaviour, public ResultsDisplay {
 public:
  platform::Label* label = nullptr;
  std::string footer;  // what to do next, under the numbers

  void ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                   int maxCombo) override;
  void AnimateExperience(int startExp, int endExp) override;
  void RefreshLocalScores() override {}
  void ShowNotice(const std::string& notice) override;

  const std::string& text() const { return text_; }

 private:
  void Show();
  std::string text_;
  std::string experience_;
  std::string notice_;
};

}  // namespace bb
