#pragma once
// The play scene's heads-up display and its keys: score, multiplier and combo
// bar, health bar and number, charge gauge, weapon panel with uses, song
// progress, beat counter, sync indicator and meter, the zone's bonus beat
// labels, the missed-beat popup, the damage flash, a beat pulse on the
// decoration, and the pause menu; for a new player also the beat indicator,
// the key hint, the fight tips and, on a touch screen, the touch controls.
// The controller, the fighter and the strike zone fill them in (the fighter
// also reads Escape and Return).

#include <string>

#include "platform/engine.h"
#include "platform/image.h"

namespace bb {

class GameController;
class PlayerCharacter;
class StrikeZone;

// A screen graphic of type T on its own object at `r` (1920 x 1080 screen units).
template <class T>
T* PutOnScreen(platform::Engine& engine, const char* name, platform::GameObject* parent, platform::Rect r,
               int order = 100) {
  platform::GameObject* object = engine.CreateObject(name, parent);
  object->transform().localPosition = {r.x, r.y, 0};
  T* graphic = object->AddComponent<T>();
  graphic->rect = {0, 0, r.w, r.h};
  graphic->order = order;
  return graphic;
}

// Scales its object with the controller's beat pulse.
class BeatPulse : public platform::Behaviour {
 public:
  float strength = 0.15f;

 protected:
  void Update() override;
};

// The zone's bonus beat labels, with a caption, only while a bonus reach lasts:
// the zone writes the count, a lone "0" would only puzzle.
class BonusBeatsDisplay : public platform::Behaviour {
 public:
  platform::GameObject* shown = nullptr;

 protected:
  void Update() override;
};

// Brings up the touch controls at the first finger on the screen: keyboard
// players never see them, a touch screen gets them (and the hint names them).
class TouchReveal : public platform::Behaviour {
 public:
  platform::GameObject* controls = nullptr;

 protected:
  void Update() override;
};

// Q (a gamepad's B) while paused or after the run (not while a name is typed
// for the score table): back to the menu. The scene has no menu of its own to load: it ends
// the engine's run and says so, and the start-up shows the start screen again;
// a run started from the command line has no menu to go back to and just ends.
// M stays the metronome's key.
class PlayKeys : public platform::Behaviour {
 public:
  static constexpr const char* kMenuKey = "Q";
  static constexpr const char* kMenuButton = "B";
  static constexpr const char* kMetronomeKey = "M";
  // Whether the last run ended by the menu key; asking clears it.
  static bool TakeBackToMenu();
  // What the menu key does in this run: "back to menu", or "quit" without a start screen.
  static std::string MenuKeyMeaning();
  // The pause panel's line: every key that acts while paused, and what it does
  // (with the pad's buttons when the gamepad is switched on in the settings).
  static std::string PauseHelp();

 protected:
  void Update() override;

 private:
  static inline bool backToMenu_ = false;
};

class PlayHud {
 public:
  // Builds the display below a "HUD" object and hands its parts to the scene's scripts.
  static void Build(platform::Engine& engine, GameController& controller, PlayerCharacter& fighter,
                    StrikeZone& zone);
};

}  // namespace bb
