#pragma once
// How the player's judged presses sat against the heard beat: each press's
// offset from its nearest beat (negative: early), counted early, late or on
// the beat, with the mean and spread of the offsets for the results.

#include <string>

namespace bb {

enum class PressTiming { Early, OnBeat, Late };

class TimingStats {
 public:
  // A press within this of its beat counts as on the beat.
  static constexpr double kOnBeatSeconds = 0.05;

  static PressTiming Classify(double offsetSeconds);
  // "Early 62 ms", "On beat +8 ms", "Late 120 ms": what the meter says.
  static std::string Describe(double offsetSeconds);

  void Add(double offsetSeconds);
  void Clear() { *this = TimingStats{}; }

  int presses() const { return presses_; }
  int early() const { return early_; }
  int late() const { return late_; }
  int onBeat() const { return onBeat_; }
  // Milliseconds; 0 with no press.
  double meanMs() const;
  // Standard deviation of the offsets in milliseconds; 0 with fewer than two.
  double spreadMs() const;
  // {"meanMs": .., "spreadMs": .., "early": .., "late": .., "onBeat": ..}
  std::string ToJson() const;

 private:
  int presses_ = 0, early_ = 0, late_ = 0, onBeat_ = 0;
  double sum_ = 0, sumSquares_ = 0;
};

}  // namespace bb
