#include "play/results_panel.h"

#include <algorithm>

#include "play/level_manager.h"
#include "play/local_score_table.h"

namespace bb {

void ResultsPanel::ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                               int maxCombo) {
  text_ = std::string(isVictory ? "Victory" : "Defeat") + "\nScore " + std::to_string(score) + "\nKills " +
          std::to_string(kills) + "\nMisses " + std::to_string(misses) + "\nBeats " + std::to_string(beatsPlayed) +
          "\nDamage " + std::to_string(damage) + "\nMax combo " + std::to_string(maxCombo);
  experience_.clear();
  RefreshLocalScores();
  Show();
}

void ResultsPanel::RefreshLocalScores() {
  scores_.clear();
  const LevelManager* level = LevelManager::Instance;
  if (!level || level->leaderboardName.empty()) return;
  const auto table = LocalScoreTable::Load(level->levelName);
  if (!table) return;
  std::vector<LocalScoreEntry> best = *table;
  std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
  scores_ = "Best scores";
  if (best.empty()) scores_ += "\nnone yet";
  for (size_t i = 0; i < best.size() && i < kScoresShown; ++i) {
    scores_ += "\n" + std::to_string(i + 1) + ". " + best[i].name + "  " + std::to_string(best[i].score);
  }
  if (scoresLabel) scoresLabel->text = scores_;
}

void ResultsPanel::AnimateExperience(int startExp, int endExp) {
  experience_ = "\nExperience +" + std::to_string(endExp - startExp);
  Show();
}

void ResultsPanel::Show() {
  if (label) label->text = text_ + experience_ + (footer.empty() ? "" : "\n\n" + footer);
}

}  // namespace bb
