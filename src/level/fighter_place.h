#pragma once
// Where the fighter stands on the field, for the lanes, the spawner and the
// enemies that walk towards it. The fighter is one of these; a scene without
// a fighter has it at 0.

#include "platform/engine.h"

namespace bb {

class FighterPlace : public platform::Behaviour {
 public:
  static inline FighterPlace* Instance = nullptr;
  FighterPlace() { Instance = this; }
  ~FighterPlace() override {
    if (Instance == this) Instance = nullptr;
  }

  float x = 0;  // field units, local to the field

  static float X() { return Instance ? Instance->x : 0.0f; }
};

}  // namespace bb
