#pragma once
// The length of a beat before the run's own is known (no run in the scene, or
// its song not read yet): that of the run's tempo if that is known, else that
// of kFallbackBpm. Every part of the fight that times itself in beats asks here.

namespace bb {

inline constexpr float kFallbackBpm = 100;

// The run's tempo, or kFallbackBpm when it is not known (0 or less).
constexpr float KnownBpm(float bpm) { return bpm > 0 ? bpm : kFallbackBpm; }

// A beat in seconds: the run's own length when it is known (more than 0),
// else 60 / KnownBpm(bpm) (0.6 s at the fallback tempo).
constexpr float BeatSeconds(float knownSeconds, float bpm) {
  return knownSeconds > 0 ? knownSeconds : 60.0f / KnownBpm(bpm);
}

}  // namespace bb
