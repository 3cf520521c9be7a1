#pragma once
// Tuning numbers of a play scene, set by the scene's designer: how fast the
// lanes walk for the song's tempo, how long slow-downs, speed-ups and the
// fighter's invulnerability last.

#include "platform/game_object.h"

namespace bb {

class GameTuning : public platform::Behaviour {
 public:
  // Lane speed per 100 bpm: an enemy of speed s walks s x speedFactor units
  // per second at 100 bpm, so the beats it needs to arrive do not depend on the tempo.
  float speedFactor = 1;
  float slowTimeBeats = 2;
  float fastTimeBeats = 2;
  float invulnerableBeats = 2;
};

}  // namespace bb
