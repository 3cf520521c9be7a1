#pragma once
// The built-in player of --autoplay: at most once a beat it presses a key
// through the input layer (the level manager's bindings) as a person would: a
// strike on every tick of the sync phase; then, on each beat as it is heard,
// whatever its look-ahead over the next beats finds best (strike a lane,
// charge against a shield, or wait), and on a beat with nothing to do a charge
// (when it costs nothing later) or a boost, so no beat goes by without a press.
// Its presses come within a few frames of the beat. On
// Hard every press is made on a tick, so the strict judge passes them.
// It survives scene loads so a restarted run is played too.

#include <cstdint>

#include "platform/game_object.h"
#include "play/auto_plan.h"
#include "platform/random.h"

namespace bb {

class AutoPlayer : public platform::Behaviour {
 public:
  // How far before and after a heard beat its press may come: inside what the timing meter
  // calls on the beat.
  static constexpr double kEarlySeconds = 0.045, kLateSeconds = 0.045;
  // Frames from a press to the frame that judges it.
  static constexpr int kPressFrames = 2;
  void Seed(std::uint64_t seed) { random_.Seed(seed); }
  // After this many of every 100 presses it presses once more within the same
  // beat, as a hurried person does: an action off the beat.
  void SetSlips(int perHundred) { slips_ = perHundred; }
  int presses() const { return presses_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  PlanState Observe() const;
  double SinceHeardBeat() const;
  void OnIdleTick(const PlanState& state, const PlanChoice& choice);
  void Press(const std::string& key);

  platform::Random random_;
  float lastTimer_ = 0;
  float sincePress_ = 0;
  int presses_ = 0;
  bool nextLeft_ = true;
  int slips_ = 0;
  bool slipPending_ = false;
};

}  // namespace bb
