#pragma once
// The camera effect raised while the music slows down after the fighter's
// death; the renderer reads its amount.

#include "platform/game_object.h"

namespace bb {

class SlowDownEffect : public platform::Component {
 public:
  float amount = 0;
};

}  // namespace bb
