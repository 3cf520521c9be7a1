#pragma once
// The beat at the bottom middle of the play scene: a disc that swells to fill
// its ring and brightens on every beat, and shrinks and dims between beats.

#include "platform/game_object.h"
#include "platform/image.h"

namespace bb {

class BeatIndicator : public platform::Behaviour {
 public:
  // ---- set by the HUD
  platform::Image* disc = nullptr;  // centred on the object
  float ringSize = 150;             // design pixels: the disc's size on the beat
  float restShare = 0.45f;          // the disc's share of the ring between beats

 protected:
  void Update() override;
};

}  // namespace bb
