// What the fight below the game controller announces on its RunClock, and
// what the controller does about it.

#include "combat/player_character.h"
#include "level/enemy_spawner.h"
#include "play/game_controller.h"

namespace bb {

void GameController::ListenToTheFight() {
  actionJudged.Add([this](bool& onBeat) { onBeat = CheckActionOnBeat(); }, this);
  comboHit.Add([this] { ComboHit(); }, this);
  comboBroken.Add([this](bool showPopup) { ComboBreak(showPopup); }, this);
  comboSet.Add([this](int value) { SetCombo(value); }, this);
  syncStrike.Add([this] { SyncStrike(); }, this);
  enemyKilled.Add([this] { EnemyKilled(); }, this);
  runLost.Add([this] { LoseRun(); }, this);
  musicSlowDown.Add([this] { SlowDownMusic(); }, this);
  doubleTempoWanted.Add([this] { SetDoubleTempo(); }, this);
  averageMagnitudeWanted.Add([this](float& magnitude) { magnitude = CurrentAverageMagnitude(); }, this);

  // The pause key works while paused too. Once the run has ended only the
  // restart key acts, and only with the results up and no name being typed
  // for the score table, so typing a name cannot restart the run.
  controlKeysPressed.Add(
      [this](bool pause, bool restart) {
        EnemySpawner* spawner = EnemySpawner::Instance;
        if (runEnded()) {
          const bool shown = resultsScreen && resultsScreen->activeSelf();
          if (shown && !NamingScore() && restart && spawner) spawner->RestartLevel();
          return;
        }
        if (pause) {
          OnEscapeKey();
        } else if (restart && spawner) {
          spawner->RestartLevel();
        }
      },
      this);

  // The spawner has cleared the field: the fighter and the run start again
  // (the strike zone listens for itself, after these).
  restartRun.Add(
      [this] {
        if (PlayerCharacter* fighter = PlayerCharacter::Instance) fighter->ResetForRun();
        RestartRun();
      },
      this);
}

}  // namespace bb
