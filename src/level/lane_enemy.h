#pragma once
// What the spawner and its lanes need of an enemy: the contract every enemy
// script (and the variants built on it) fulfils. The spawner keeps these in
// its pools and lanes; it never learns more of an enemy than is written here.

#include <string>
#include <string_view>

#include "level/armour_type.h"
#include "level/bonus_type.h"
#include "level/miniboss_steps.h"
#include "platform/game_object.h"

namespace bb {

class Lane;

class LaneEnemy : public platform::Behaviour {
 public:
  LaneEnemy() = default;
  // An enemy destroyed while in a lane leaves it, so the lane never points at it.
  ~LaneEnemy() override;

  // ---- state the lanes read; the enemy keeps it up to date
  // A slide (bounce, knock-back, retreat, leap) runs: the lane walk neither
  // spaces nor moves the enemy meanwhile.
  bool sliding = false;
  // Walking speed in field units per second at 100 bpm with speed factor 1.
  float speed = 0;
  // Clearances behind and in front of the enemy in its lane.
  float boxBack = 0;
  float boxForward = 0;
  bool isLeft = true;
  // Member of a spawn batch that is not the batch's last.
  bool inGroup = false;
  // The spawn record's identifier; replays find the enemy by it.
  std::string replayId;
  // The kind key it was spawned as ("Kappa_armor", "Jumper"), for the run's counts.
  std::string kindKey;

  // ---- operations the spawner calls
  // Resets the enemy for a new life when it is taken from its pool (the
  // spawner then places, parents and activates its object).
  virtual void Spawn(bool left, float forward, float back, BonusType bonusType, int bonusAmount,
                     ArmourType armour) = 0;
  // Starts the retreat off the field; the enemy deactivates itself at its end.
  virtual void Retreat() = 0;
  // Local x minus the fighter's x: negative on the left, positive on the right.
  virtual float DistanceToPlayer() const = 0;
  // Puts the enemy at a replay snapshot's x: any slide stops.
  virtual void PlaceAt(float x) { SetX(x); }

  // The miniboss records its step list when it spawns and takes a recorded
  // one back in a replay; other enemies have none.
  virtual bool IsMiniboss() const { return false; }
  virtual MinibossSteps TakeSnapshot() const { return {}; }
  virtual void ApplySnapshot(const MinibossSteps& steps) { (void)steps; }
  // The charger's own identifier, made at each spawn; empty for every other enemy.
  virtual std::string_view ChargerId() const { return {}; }

  float x() const { return gameObject().transform().localPosition.x; }
  // Sets x, keeps y, puts z at 0.
  void SetX(float x) {
    auto& position = gameObject().transform().localPosition;
    position.x = x;
    position.z = 0;
  }

  // The lane holding the enemy, or null.
  Lane* lane() const { return lane_; }

 private:
  friend class Lane;
  friend class EnemySpawner;
  LaneEnemy* lanePrev_ = nullptr;  // nearer the fighter
  LaneEnemy* laneNext_ = nullptr;  // further out
  Lane* lane_ = nullptr;
  bool pooled_ = false;  // waiting in its pool's queue
  std::string poolKey_;  // the pool it was taken from, which it goes back to
};

}  // namespace bb
