#pragma once
// The run's clock and flow as the fight below the game controller sees it:
// the tempo, the song time and the run's state, which the controller writes
// (it is one of these), and the news the fight announces to it. A scene
// without a controller has none: then the tempo is kFallbackBpm (100), nothing is
// paused, and an action counts as on the beat.

#include "level/beat_length.h"
#include "platform/engine.h"
#include "platform/event.h"

namespace bb {

class RunClock : public platform::Behaviour {
 public:
  static inline RunClock* Instance = nullptr;
  RunClock() { Instance = this; }
  ~RunClock() override {
    if (Instance == this) Instance = nullptr;
  }

  // ---- written by the game controller
  float bpm = 0;
  float beatDuration = 0;
  float songTime = 0;
  // Seconds the picture shows a beat before it is heard (stored "VisualOffset", ms).
  float visualOffset = 0;
  bool paused = false;
  bool testMode = false;
  bool doubleTempo = false;
  bool initialising = true;
  bool syncPhase = false;
  int combo = 1;
  int multiplier = 1;
  int beatsPlayed = 0;
  int misses = 0;

  // ---- news from the fight
  // A fighter's action wants its verdict: a listener sets it (true: on the beat).
  platform::Event<bool&> actionJudged;
  platform::Event<> comboHit;
  // The combo broken, with or without the "Missed beat!" popup.
  platform::Event<bool> comboBroken;
  // A replayed action sets the combo it was played with.
  platform::Event<int> comboSet;
  // A strike of the sync phase landed.
  platform::Event<> syncStrike;
  platform::Event<> enemyKilled;
  // The fighter died; unless the scene asks otherwise the music slows down then.
  platform::Event<> runLost;
  platform::Event<> musicSlowDown;
  // The pause or restart key (or button) went down this frame.
  platform::Event<bool, bool> controlKeysPressed;
  // The spawner starts a chunk of a double-tempo level.
  platform::Event<> doubleTempoWanted;
  // The spawner picks a chunk by the loudness to come: a listener sets the mean
  // loudness of the coming analysis frames (NaN when there are none).
  platform::Event<float&> averageMagnitudeWanted;
  // The spawner has cleared the field for the run to start again.
  platform::Event<> restartRun;

  // The tempo in force: kFallbackBpm while none is known.
  static float Bpm() { return KnownBpm(Instance ? Instance->bpm : 0.0f); }
  // Seconds a beat; while none is known, a beat of the tempo in force.
  static float BeatDuration() { return BeatSeconds(Instance ? Instance->beatDuration : 0.0f, Bpm()); }
  static float SongTime() { return Instance ? Instance->songTime : 0.0f; }
  static bool Paused() { return Instance && Instance->paused; }
  static bool InSyncPhase() { return Instance && Instance->syncPhase; }
};

}  // namespace bb
