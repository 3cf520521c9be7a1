/*
 * Picks the icon and glow for a step and a bonus, then pulses the glow from a clock that restarts
 * when a glow is set.
 */
#include "combat/bonus_marker.h"

#include <cmath>

#include "platform/engine.h"

namespace bb {

void BonusMarker::SetMarker(MinibossStep step, BonusType bonus) {
  if (stepSprite) {
    const bool shown = step == MinibossStep::Jump || step == MinibossStep::Armor;
    if (shown) stepSprite->picture = step == MinibossStep::Jump ? jumpIconSprite : armorIconSprite;
    stepSprite->SetEnabled(shown);
  }
  if (!glowSprite) return;
  const platform::Color* colour = nullptr;
  if (bonus == BonusType::ReachZone) colour = &reachZoneColour;
  if (bonus == BonusType::Health) colour = &healthColour;
  if (bonus == BonusType::Force) colour = &forceColour;
  glowSprite->SetEnabled(colour != nullptr);
  if (!colour) return;
  glowSprite->color = *colour;
  // Kept as the pulse's peak, because Update overwrites the sprite's own alpha.
  glowAlpha_ = colour->a;
  glowTime_ = 0;
}

void BonusMarker::Update() {
  if (!glowSprite || !glowSprite->enabled()) return;
  glowTime_ += platform::Time::deltaTime();
  // The pulse starts at 0 and repeats every pi / 5, about 0.63 s.
  glowSprite->color.a = std::fabs(std::sin(kPulseRate * glowTime_)) * glowAlpha_;
}

}  // namespace bb
