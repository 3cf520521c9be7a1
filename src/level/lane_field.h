#pragma once
// The width of the field the lanes cross, centred on the fighter: enemies are
// spawned at its edges. The strike zone is one of these; a scene without it
// has a field of width 0.

#include "platform/engine.h"

namespace bb {

class LaneField : public platform::Behaviour {
 public:
  static inline LaneField* Instance = nullptr;
  LaneField() { Instance = this; }
  ~LaneField() override {
    if (Instance == this) Instance = nullptr;
  }

  float fieldWidth = 1280;  // field units

  static float Width() { return Instance ? Instance->fieldWidth : 0.0f; }
};

}  // namespace bb
