/*
 * Builds the results text from pieces that arrive in separate calls: the run's numbers, the
 * experience line and a notice. Each call replaces its own piece and has Show join them all again
 * with the footer.
 */
#include "play/results_panel.h"

namespace bb {

void ResultsPanel::ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                               int maxCombo) {
  text_ = std::string(isVictory ? "Victory" : "Defeat") + "\nScore " + std::to_string(score) + "\nKills " +
          std::to_string(kills) + "\nMisses " + std::to_string(misses) + "\nBeats " + std::to_string(beatsPlayed) +
          "\nDamage " + std::to_string(damage) + "\nMax combo " + std::to_string(maxCombo);
  // New numbers drop the previous experience line, so AnimateExperience has to come after
  // ShowResults.
  experience_.clear();
  Show();
}

void ResultsPanel::AnimateExperience(int startExp, int endExp) {
  experience_ = "\nExperience +" + std::to_string(endExp - startExp);
  Show();
}

void ResultsPanel::ShowNotice(const std::string& notice) {
  notice_ = notice;
  Show();
}

void ResultsPanel::Show() {
  if (label) {
    label->text = text_ + experience_ + (notice_.empty() ? "" : "\n" + notice_) + (footer.empty() ? "" : "\n\n" + footer);
  }
}

}  // namespace bb
