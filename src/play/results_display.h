#pragma once
// What the game controller asks of the results screen at the end of a run.

#include <string>

namespace bb {

class ResultsDisplay {
 public:
  virtual ~ResultsDisplay() = default;
  virtual void ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                           int maxCombo) = 0;
  virtual void AnimateExperience(int startExp, int endExp) = 0;
  // Reloads the level's local score table after a score was stored.
  virtual void RefreshLocalScores() = 0;
  // A text field of the results is being typed in (this frame included): the
  // run's keys stay quiet.
  virtual bool Typing() const { return false; }
  // A line for the player under the numbers (a result that could not be stored).
  virtual void ShowNotice(const std::string& notice) { (void)notice; }
};

}  // namespace bb
