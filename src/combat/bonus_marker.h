#pragma once
// A marker pair over some enemies: the phase icon of a miniboss step and a
// glow in the colour of the bonus carried, pulsing while it shows.

#include <string>

#include "level/bonus_type.h"
#include "level/miniboss_steps.h"
#include "platform/game_object.h"
#include "platform/sprite.h"

namespace bb {

class BonusMarker : public platform::Behaviour {
 public:
  static constexpr float kPulseRate = 5;

  // ---- set on the template
  platform::Sprite* stepSprite = nullptr;
  platform::Sprite* glowSprite = nullptr;
  std::string jumpIconSprite, armorIconSprite;
  platform::Color reachZoneColour{0.3f, 0.6f, 1, 1};
  platform::Color healthColour{0.3f, 1, 0.4f, 1};
  platform::Color forceColour{1, 0.8f, 0.2f, 1};

  // The step icon shows for Jump and Armor only; the glow for ReachZone,
  // Health and Force only.
  void SetMarker(MinibossStep step, BonusType bonus);

  float glowAlpha() const { return glowAlpha_; }
  float glowShownFor() const { return glowTime_; }

 protected:
  void Update() override;

 private:
  float glowAlpha_ = 1;
  float glowTime_ = 0;
};

}  // namespace bb
