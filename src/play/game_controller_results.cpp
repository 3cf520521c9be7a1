// The end of a run on the game controller: the end banner, the experience
// reward, the numbers handed to the results screen, the custom song's
// leaderboard score, and the name dialog that stores a local score.

#include "combat/player_character.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui/ui_input.h"
#include "platform/xml_record.h"
#include "play/experience_reward.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "play/local_score_table.h"
#include "play/score_rules.h"
#include "progress/experience_store.h"

namespace bb {

using platform::Log;

void GameController::LoseRun() {
  // A death after the song's end (or a second one) does not end the run again.
  if (runEnded_) return;
  StartRoutine(EndOfRun(false));
}

platform::Routine GameController::EndOfRun(bool isVictory) {
  runEnded_ = true;
  if (isVictory && PlayerCharacter::Instance) PlayerCharacter::Instance->PlayVictory();
  if (endBanner) {
    endBanner->SetActive(true);
    if (endBannerImage) endBannerImage->picture = isVictory ? victoryPicture : defeatPicture;
    if (endBannerAnimator) endBannerAnimator->Play("game_over_fade_in");
  }
  auto* store = ExperienceStore::Instance;
  const int e0 = store ? store->GetExperience() : 0;
  RewardExperience(isVictory);
  const int e1 = store ? store->GetExperience() : 0;
  co_await platform::WaitSeconds(2.5f);
  auto* level = LevelManager::Instance;
  if (CustomSong()) {
    SubmitCustomScore();
  } else if (level && !level->replayMode && (!level->autoplayMode || level->autoplayNamed) && level->difficulty != Difficulty::Relax &&
             !level->leaderboardName.empty()) {
    ShowNameDialog();
  }
  ReportRunStats();
  if (ExperienceStore::Instance) ExperienceStore::Instance->SaveStats();
  SetActive(endBanner, false);
  SetActive(resultsScreen, true);
  if (platform::Prefs::GetString("Gamepad") == "true") SetActive(gamepadResultsNavigation, true);
  if (results) {
    const int damage = PlayerCharacter::Instance ? PlayerCharacter::Instance->damageTaken : 0;
    results->ShowResults(PlayerScore(), kills, misses, isVictory, beatsPlayed, damage, maxCombo);
    if (e0 < e1) results->AnimateExperience(e0, e1);
    // The experience is kept and written at the next chance; the player hears of it now.
    if (platform::Prefs::PendingWrites() > 0) {
      results->ShowNotice(platform::Prefs::IsReadOnly()
                              ? "Progress is not saved: the data folder cannot be written"
                              : "Progress could not be saved yet (disk full or settings busy); it is kept and "
                                "saved at the next chance");
    }
  }
}

void GameController::RewardExperience(bool isVictory) {
  auto* store = ExperienceStore::Instance;
  auto* level = LevelManager::Instance;
  if (!store || !level) return;
  if (level->replayMode || level->difficulty == Difficulty::Relax) return;
  Log::Info("Rewarding player. Sog played: " + platform::FormatXmlFloat(songTime) + "s");
  RewardedRun run;
  run.victory = isVictory;
  run.replay = level->replayMode;
  run.customMode = level->customMode;
  run.difficulty = level->difficulty;
  run.secondsPlayed = songTime;
  run.levelReward = level->expReward;
  store->AddExperience(ExperienceReward(run));
}

void GameController::SubmitCustomScore() {
  auto* level = LevelManager::Instance;
  if (!level) return;
  const int score = CustomLeaderboardScore(songTime, level->difficulty, PlayerScore());
  const std::string name =
      level->tournamentMode ? level->leaderboardName : CustomLeaderboardName(level->currentTrack.bpm);
  Log::Info("Uploading score " + std::to_string(score) + " to leaderboard " + name);
  if (score < 1) return;
  const std::string duration = DurationText(songTime);
  Log::Info("Attaching to leaderboard: " + level->customTrackName + " " + duration + " (" +
            DifficultyName(level->difficulty) + ")");
  level->leaderboardName = name;
  // No leaderboard service stands behind this build: the score goes nowhere.
}

void GameController::ShowNameDialog() {
  SetActive(nameDialog, true);
  StartRoutine(FocusInputField());
}

platform::Routine GameController::FocusInputField() {
  co_await platform::NextFrame();
  if (!nameField) co_return;
  nameField->gameObject().SetActive(true);
  if (auto* ui = platform::UiInput::Current()) ui->SetSelected(nameField);
  nameField->BeginEdit();
}

bool GameController::SaveLocalScore(int score, const std::string& name) {
  const auto* level = LevelManager::Instance;
  if (!level) return false;
  return LocalScoreTable::SaveLocalScore(level->levelName, score, name);
}

void GameController::OnSubmitLocalScoreClick() {
  const auto* level = LevelManager::Instance;
  if (!level) return;
  const int score = LocalTableScore(level->difficulty, PlayerScore());
  if (!SaveLocalScore(score, nameField ? nameField->text() : std::string())) return;
  SetActive(nameDialog, false);
  nameClosedFrame_ = gameObject().engine().frameCount;
  if (results) results->RefreshLocalScores();
}

// Return in the name field stores the score; Escape closes the dialog
// without one. A name left empty is asked for again.
void GameController::OnNameEntered() {
  if (!Shown(nameDialog) || !nameField) return;
  if (gameObject().engine().input().GetKeyDown("Escape")) {
    SetActive(nameDialog, false);
    nameClosedFrame_ = gameObject().engine().frameCount;
    return;
  }
  if (nameField->text().find_first_not_of(' ') == std::string::npos) {
    nameField->BeginEdit();
    return;
  }
  OnSubmitLocalScoreClick();
  // A table that could not be stored keeps the dialog; Escape still closes it.
  if (Shown(nameDialog)) nameField->BeginEdit();
}

bool GameController::NamingScore() const {
  return Shown(nameDialog) || nameClosedFrame_ == gameObject().engine().frameCount || (results && results->Typing());
}

}  // namespace bb
