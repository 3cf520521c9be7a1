/*
 * Each frame decides who presses: this guide or the AutoPlayer. An awaited continue action comes
 * first and is tapped after a reading delay; next come the two practice states the guide plays
 * itself, one tap a beat; otherwise the fighter is switched on and the guide only keeps its copy
 * of the beat timer current.
 */
#include "play/tutorial_guide.h"

#include "platform/engine.h"
#include "play/auto_player.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "play/tutorial.h"

namespace bb {

void TutorialGuide::Awake() { platform::DontDestroyOnLoad(&gameObject()); }

void TutorialGuide::LetFighterPlay(bool play) {
  if (fighter && fighter->enabled() != play) fighter->SetEnabled(play);
}

void TutorialGuide::Update() {
  const float dt = platform::Time::deltaTime();
  sincePress_ += dt;
  const Tutorial* tutorial = Tutorial::Instance;
  const GameController* controller = GameController::Instance;
  const LevelManager* level = LevelManager::Instance;
  if (!tutorial || !controller || !level) {
    LetFighterPlay(true);
    return;
  }
  auto& input = gameObject().engine().input();
  platform::TouchAction awaited{};
  if (tutorial->AwaitsContinue(&awaited)) {
    LetFighterPlay(false);
    // The count is held at 0 while the input lock lasts, so the reading time starts after it. At
    // 0.25 s a frame the second free frame reaches 0.5 and taps.
    reading_ = tutorial->inputLocked ? 0.0f : reading_ + dt;
    if (reading_ < kReadSeconds) return;
    reading_ = 0;
    ++continues_;
    switch (awaited) {
      case platform::TouchAction::Left: input.Tap(level->leftKey); break;
      case platform::TouchAction::DownL:
      case platform::TouchAction::DownR: input.Tap(level->downKey); break;
      default: input.Tap(level->rightKey); break;
    }
    return;
  }
  reading_ = 0;
  const bool teaches = tutorial->comboTracking || tutorial->waitStep3Zone;
  LetFighterPlay(!teaches);
  if (!teaches || !controller->timerRunning || controller->initialising || controller->paused) {
    // Kept current while idle, since a stale higher value would make the next active frame look
    // like a fresh tick.
    lastTimer_ = controller->beatTimer;
    return;
  }
  // One press a beat: as its judging period opens (on the tick itself for the strict judge of Hard).
  const bool ticked = controller->beatTimer < lastTimer_;
  lastTimer_ = controller->beatTimer;
  const BeatClock& clock = controller->beatClock();
  const long long period = clock.NearestBeat(clock.position() - controller->inputDelay);
  const bool hard = level->difficulty == Difficulty::Hard || level->difficulty == Difficulty::Terror;
  if (hard ? ticked : period != lastPeriod_) pressDue_ = true;
  lastPeriod_ = period;
  // A due press is kept, not dropped, until the controller counts no action in this beat and 2.5
  // frames have passed since the last tap, about 42 ms at 60 frames a second.
  if (!pressDue_ || controller->actionsThisBeat > 0 || sincePress_ < 2.5f * dt) return;
  pressDue_ = false;
  sincePress_ = 0;
  input.Tap(tutorial->comboTracking ? level->upKey : level->downKey);
}

}  // namespace bb
