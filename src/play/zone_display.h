#pragma once
// The strike zone drawn around the fighter: on each side a band as wide as
// the reach that side has now (base and boosts), the bonus reach as a gold
// band beyond it, and a border marker at its outer edge. It follows the
// fighter along the field, so the reach it shows is the reach a blow has.

#include "platform/game_object.h"
#include "platform/sprite.h"

namespace bb {

class PlayerCharacter;
class StrikeZone;

class ZoneDisplay : public platform::Behaviour {
 public:
  // Builds the bands and borders under `field` and hands the zone its halves and borders.
  static ZoneDisplay* Build(platform::Engine& engine, platform::GameObject* field, StrikeZone& zone,
                            PlayerCharacter& fighter);

  StrikeZone* zone = nullptr;
  PlayerCharacter* fighter = nullptr;
  platform::GameObject* anchor = nullptr;
  platform::Sprite* halves[2]{};
  platform::Sprite* bonusBands[2]{};

 protected:
  void Update() override;
};

}  // namespace bb
