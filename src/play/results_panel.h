#pragma once
// A plain results panel: one label with the run's numbers and the experience
// gained, another with the level's local score table. Stands where the full
// results screen will be.

#include <string>

#include "platform/game_object.h"
#include "platform/label.h"
#include "play/results_display.h"

namespace bb {

class ResultsPanel : public platform::Behaviour, public ResultsDisplay {
 public:
  platform::Label* label = nullptr;
  platform::Label* scoresLabel = nullptr;  // the best scores of the level
  std::string footer;  // what to do next, under the numbers
  static constexpr int kScoresShown = 5;

  void ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                   int maxCombo) override;
  void AnimateExperience(int startExp, int endExp) override;
  // Reads the level's table again (the level manager's levelName).
  void RefreshLocalScores() override;

  const std::string& text() const { return text_; }
  const std::string& scoresText() const { return scores_; }

 private:
  void Show();
  std::string text_;
  std::string experience_;
  std::string scores_;
};

}  // namespace bb
