#pragma once
// What happened in the run being played, counted where it happens: kills by
// enemy kind, leaps over the fighter, miniboss phases, discs thrown, bonuses
// taken (and those of them from pickups), sounds started and spawns the pools
// could not serve. The headless run writes them into its report, so a level's
// fight can be checked from outside. One set per process, cleared when a play scene is built.

#include <map>
#include <string>

namespace bb {

struct RunCounts {
  std::map<std::string, int> killsByKind;
  int jumps = 0;
  int minibossPhaseChanges = 0;
  int discsThrown = 0;
  std::map<std::string, int> bonusesTaken;
  // Of those, the ones a bonus pickup gave (bonus type -> count).
  std::map<std::string, int> pickupsTaken;
  // "strike", "miss", "hurt", "equip", "discImpact", "metronome".
  std::map<std::string, int> soundsStarted;
  int spawnsLost = 0;

  static RunCounts& Current() {
    static RunCounts counts;
    return counts;
  }
  static void Clear() { Current() = RunCounts{}; }
  static void Sound(const char* name) { ++Current().soundsStarted[name]; }

  // The counts as one JSON object, indented by `indent` blanks.
  std::string ToJson(int indent) const;
};

}  // namespace bb
