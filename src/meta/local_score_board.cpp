/*
 * Rebuilds the board on each call: the rows of the last show are destroyed, the stored table is
 * loaded and then walked from its end, so the highest score comes first. Every way out sets the
 * no-scores object, so a board shown again for another level keeps nothing of the one before.
 */
#include "meta/local_score_board.h"

#include "platform/engine.h"
#include "platform/prefs.h"
#include "play/local_score_table.h"

namespace bb {

namespace {
void Show(platform::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
}  // namespace

void LocalScoreBoard::ShowBoard(const std::string& name) {
  if (titleLabel) titleLabel->text = name;
  for (LocalScoreRow* row : rows_) gameObject().engine().Destroy(&row->gameObject());
  rows_.clear();
  if (!platform::Prefs::HasKey(LocalScoreTable::Key(name))) {
    Show(noScoresObject, true);
    return;
  }
  // Load logs a table it cannot read; it is shown as no scores and stays stored
  // until the next score moves it aside.
  const auto entries = LocalScoreTable::Load(name);
  if (!entries || entries->empty() || !rowTemplate || !rowContainer) {
    Show(noScoresObject, true);
    return;
  }
  int rank = 0;
  // Entries scoring 100, 250 and 400 give 400 as rank 1 at y 0, 250 at y 52 and 100 at y 104; past
  // maxRows the lowest scores are left out.
  for (auto it = entries->rbegin(); it != entries->rend() && rank < maxRows; ++it) {
    LocalScoreRow* row = rowTemplate(rowContainer);
    if (!row) break;
    ++rank;
    auto& transform = row->gameObject().transform();
    transform.localPosition = {0, rowHeight * static_cast<float>(rank - 1), 0};
    transform.localScale = {1, 1, 1};
    if (row->nameLabel) row->nameLabel->text = it->name;
    if (row->rankLabel) row->rankLabel->text = std::to_string(rank);
    if (row->scoreLabel) row->scoreLabel->text = std::to_string(it->score);
    rows_.push_back(row);
  }
  Show(noScoresObject, false);
}

}  // namespace bb
