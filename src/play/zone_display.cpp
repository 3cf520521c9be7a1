/*
 * Turns the zone's reach numbers into sprite widths and positions around the fighter. Build
 * creates the objects under one anchor and gives the zone its halves and borders; Update then
 * moves the anchor to the fighter's x and splits each side's reach into a plain and a bonus band.
 * Update sizes and places just the bands, not the borders.
 */
#include "play/zone_display.h"

#include <algorithm>

#include "combat/player_character.h"
#include "combat/strike_zone.h"
#include "platform/engine.h"

namespace bb {
namespace {

constexpr float kBandHeight = 60;

platform::Sprite* Band(platform::Engine& engine, platform::GameObject* parent, const char* name,
                       const char* picture, int order) {
  auto* sprite = engine.CreateObject(name, parent)->AddComponent<platform::Sprite>();
  sprite->picture = picture;
  sprite->size = {1, kBandHeight};
  sprite->order = order;
  return sprite;
}

}  // namespace

// The display keeps plain pointers to the zone and the fighter, so both must outlive it or be set
// to null, which makes Update return early.
ZoneDisplay* ZoneDisplay::Build(platform::Engine& engine, platform::GameObject* field, StrikeZone& zone,
                                PlayerCharacter& fighter) {
  platform::GameObject* anchor = engine.CreateObject("ZoneDisplay", field);
  auto* display = anchor->AddComponent<ZoneDisplay>();
  display->zone = &zone;
  display->fighter = &fighter;
  display->anchor = anchor;
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    auto* half = display->halves[side] = Band(engine, anchor, left ? "zone_left" : "zone_right", "sprites/zone/half", 2);
    half->color = {1, 1, 1, 0.35f};
    (left ? zone.leftSprites : zone.rightSprites).push_back(half);
    // Unlike the half, the bonus band is not added to the zone's sprite lists; Update switches and
    // sizes it.
    auto* bonus = display->bonusBands[side] =
        Band(engine, anchor, left ? "zone_bonus_left" : "zone_bonus_right", "sprites/zone/half", 2);
    bonus->color = {1.0f, 0.82f, 0.25f, 0.55f};
    bonus->SetEnabled(false);
    auto* border = Band(engine, anchor, left ? "zone_border_left" : "zone_border_right", "sprites/zone/border", 3);
    border->size = {16, 120};
    (left ? zone.leftBorder : zone.rightBorder) = &border->gameObject();
  }
  // Gives the bands their real widths before the first frame; it needs the pointers and bands set
  // above.
  display->Update();
  return display;
}

void ZoneDisplay::Update() {
  if (!zone || !fighter || !anchor) return;
  anchor->transform().localPosition.x = fighter->gameObject().transform().localPosition.x;
  const float reach[2] = {zone->reachLeft, zone->reachRight};
  const float own[2] = {zone->baseReachLeft + zone->extraReachLeft, zone->baseReachRight + zone->extraReachRight};
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? -1.0f : 1.0f;
    // The reach the fighter has without the bonus, then what the bonus adds up to the cap.
    const float plain = std::clamp(own[side], 0.0f, reach[side]);
    // With own reach 180 and a current reach of 150, plain is cut to 150 and no bonus is left.
    const float bonus = reach[side] - plain;
    halves[side]->size.x = plain;
    // Bands are placed by their centres, hence the halves. On the left, plain 120 and bonus 30
    // give centres -60 and -135, so the bonus band runs from -120 to -150.
    halves[side]->gameObject().transform().localPosition.x = sign * plain * 0.5f;
    bonusBands[side]->SetEnabled(bonus > 0.5f);
    bonusBands[side]->size.x = bonus;
    bonusBands[side]->gameObject().transform().localPosition.x = sign * (plain + bonus * 0.5f);
  }
}

}  // namespace bb
