#pragma once
// What the jumping enemies share when they land on the other side.

#include "platform/sprite.h"

namespace bb {

// The ground marker is drawn stretched and mirrored towards the fighter.
inline void MirrorGroundMarker(platform::Sprite* groundMarker, bool isLeft) {
  if (!groundMarker) return;
  groundMarker->gameObject().transform().localScale = {isLeft ? 1.0f : -1.0f, 3, 1};
}

}  // namespace bb
