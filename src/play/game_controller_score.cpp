// The game controller's score: combo and multiplier with their displays, the
// missed-beat popup, and the kills the abilities hear of.

#include <algorithm>

#include "combat/ability_manager.h"
#include "play/game_controller.h"
#include "play/score_rules.h"

namespace bb {

// Keeps the combo, derives the multiplier from it and pushes both to the bar and the labels. A
// change of combo is followed by UpdateMultiplier and then ShowMultiplier, in that order, because
// the labels print the multiplier the first call has just stored. Kills are counted apart from the
// combo and passed to the abilities.
void GameController::UpdateMultiplier() {
  const ComboBand band = ComboBandOf(combo);
  multiplier = band.multiplier;
  if (comboBar) comboBar->fillAmount = band.bar;
}

void GameController::ShowMultiplier() {
  const std::string text = "x" + std::to_string(multiplier);
  for (platform::Label* label : multiplierTexts) {
    if (label) label->text = text;
  }
}

void GameController::ComboHit() {
  ++combo;
  maxCombo = std::max(maxCombo, combo);
  ++comboHits;
  ReportStat(StatKind::BeatCombo, combo);
  if (auto* abilities = AbilityManager::Instance) abilities->OnGameEvent("ComboHitted", combo);
  UpdateMultiplier();
  ShowMultiplier();
}

void GameController::ComboBreak(bool showPopup) {
  if (showPopup && !syncPhase && analyzer_ && analyzer_->isPlaying() && missedBeatPopup) {
    missedBeatPopup->SetActive(true);
    // The hide routine of a popup still showing is stopped first, or it would hide the new popup
    // before its full second is over.
    if (popup_.IsRunning()) StopRoutine(popup_);
    popup_ = StartRoutine(HidePopup());
  }
  combo = 1;
  UpdateMultiplier();
  ResetSyncMeter();
  ShowMultiplier();
}

void GameController::SetCombo(int value) {
  // Values below 1 become 1, the same floor ComboBreak resets to; maxCombo is left as it was.
  combo = std::max(1, value);
  UpdateMultiplier();
  ShowMultiplier();
}

platform::Routine GameController::HidePopup() {
  co_await platform::WaitSeconds(1.0f);
  SetActive(missedBeatPopup, false);
}

void GameController::EnemyKilled() {
  ++kills;
  if (auto* abilities = AbilityManager::Instance) abilities->OnGameEvent("MonstersKilled", kills);
}

}  // namespace bb
