#pragma once
// One-line tips the first time a lane's head needs a blow the player may not
// know yet: a shield coming with the charge empty, armour coming with a charge
// held. Each is shown once per scene, for a few seconds.

#include <string>

#include "level/armour_type.h"
#include "platform/game_object.h"
#include "platform/label.h"

namespace bb {

class LevelManager;

class FightTips : public platform::Behaviour {
 public:
  static constexpr float kShowSeconds = 4;
  // A head counts as coming once it is within this many times the zone's reach.
  static constexpr float kNearReaches = 2;

  enum class Tip { None, Shield, Armour };

  // ---- set by the HUD
  platform::Label* label = nullptr;  // its object is shown while a tip is up

  // The tip a head of this armour, near or not, calls for with `charge` held.
  static Tip For(ArmourType armour, bool near, int charge);
  // The tip's words, naming the charge key, or its button while the touch controls are up.
  static std::string Text(Tip tip, const LevelManager* bindings);

 protected:
  void Update() override;

 private:
  Tip Due() const;
  bool shieldShown_ = false, armourShown_ = false;
  float shownFor_ = 0;
};

}  // namespace bb
