#include "play/beat_indicator.h"

#include "play/game_controller.h"

namespace bb {

void BeatIndicator::Update() {
  if (!disc) return;
  const GameController* controller = GameController::Instance;
  const float pulse = controller ? platform::Clamp01(controller->beatPulse) : 0.0f;
  // The graphic's rect is not scaled with its object, so the size is set on the rect.
  const float size = ringSize * (restShare + (1 - restShare) * pulse);
  disc->rect = {-size / 2, -size / 2, size, size};
  disc->color.a = 0.6f + 0.4f * pulse;
}

}  // namespace bb
