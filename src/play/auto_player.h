#pragma once
// The built-in player of --autoplay: at most once a beat it presses a key
// through the input layer (the level manager's bindings) as a person would: a
// strike on every tick of the sync phase; then a strike once a lane head in reach
// is at most a few beats from its blow (charged first against a shield or a tough
// one close behind), and on other ticks a charge kept in hand or now and then a boost.
// Its presses are spaced most of a beat apart, so the strict judge of Hard passes them.
// It survives scene loads so a restarted run is played too.

#include <cstdint>

#include "platform/game_object.h"
#include "platform/random.h"

namespace bb {

class AutoPlayer : public platform::Behaviour {
 public:
  void Seed(std::uint64_t seed) { random_.Seed(seed); }
  int presses() const { return presses_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void OnTick();
  bool StrikeInReach();
  void Press(const std::string& key);

  platform::Random random_;
  float lastTimer_ = 0;
  float sincePress_ = 0;
  int presses_ = 0;
  bool nextLeft_ = true;
};

}  // namespace bb
