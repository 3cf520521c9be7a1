#pragma once
// The built-in player of the tutorial (--tutorial --autoplay), through the
// input layer with the player's bindings: it reads each panel for a moment and
// presses the continue action once the input lock is over, presses the one
// move a practice step teaches on every beat (charge in step 1, boost in
// step 3), and leaves the fights of the other steps to the AutoPlayer, which
// it holds back while a panel is up or while it plays itself. It survives
// scene loads, as the AutoPlayer does.

#include "platform/game_object.h"

namespace bb {

class AutoPlayer;

class TutorialGuide : public platform::Behaviour {
 public:
  static constexpr float kReadSeconds = 0.4f;
  AutoPlayer* fighter = nullptr;  // optional
  int continues() const { return continues_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void LetFighterPlay(bool play);

  float reading_ = 0;
  float lastTimer_ = 0;
  long long lastPeriod_ = 0;
  bool pressDue_ = false;
  float sincePress_ = 0;
  int continues_ = 0;
};

}  // namespace bb
