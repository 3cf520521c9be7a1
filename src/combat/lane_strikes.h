#pragma once
// The spawner's side of the fighter's blows: an ordinary and a charged strike
// at the head of a lane, the thrown discs, the push-back of a lane head after
// the fighter was hit, the move of a head to the other lane, and the zone
// halves lit while a head stands inside. It sits on the spawner's object
// (after the spawner, so its frame step follows the lane walk) and reaches
// the spawner, the strike zone and the fighter by Instance, and the run's
// clock (the sync phase, the multiplier) as RunClock.

#include <string>
#include <vector>

#include "combat/thrown_disc.h"
#include "level/enemy_spawner.h"
#include "platform/game_object.h"

namespace bb {

class Enemy;

// What a strike at a lane did.
struct LaneBlow {
  // False when there was nothing to strike: a blow into empty air, which
  // neither dashes nor plays the strike.
  bool landed = false;
  // How far the fighter dashes towards the enemy struck, in lane units (0 in
  // the sync phase and when nothing was struck).
  float dashUnits = 0;
};

class LaneStrikes : public platform::Behaviour {
 public:
  static inline LaneStrikes* Instance = nullptr;
  // Score factors of a charged strike, by its damage - 2.
  static constexpr float kPierceFactors[5] = {1.1f, 1.2f, 1.5f, 2.0f, 3.0f};
  static float PierceFactor(int damage);
  ~LaneStrikes() override;

  // ---- set on the scene object
  EnemySpawner* spawner = nullptr;  // the one on this object, or Instance
  std::string discTemplate = "ThrownDisc";

  // The flying discs, in launch order.
  std::vector<ThrownDisc*> discs;

  // An ordinary strike at the head of the lane on side `isLeft`.
  LaneBlow StrikeLane(bool isLeft);
  // A charged strike of `damage` through the lane's enemies in reach, from the head out.
  LaneBlow PierceLane(bool isLeft, int damage);
  ThrownDisc* LaunchProjectile(bool isLeft, float speed);
  void UpdateProjectiles();
  // The lane-head moves the enemies ask for are virtual, so a test can stand
  // in lane strikes that record them.
  virtual void PushBackLaneHead(bool isLeft);
  // The end position is not used: the enemy's own leap moves it.
  void SwapLaneHead(bool isLeft, float endPosition = 0);
  // A leaping enemy becomes the head of the lane of side `toLeft`; an enemy
  // already in that lane stays where it is, so a second call moves nothing.
  virtual void MoveAcross(LaneEnemy& enemy, bool toLeft);
  // Discs still flying vanish (a restart).
  void ClearDiscs();
  void UpdateZoneHighlights();
  void GrantForce();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  EnemySpawner* Spawner() const;
  Lane* OwnLane(bool isLeft) const;
  Lane* OppositeLane(bool isLeft) const;
  // Clears inactive enemies off a lane's head; the active head, or null.
  Enemy* CleanHead(Lane& lane) const;
  void Drop(Lane& lane, LaneEnemy& enemy) const;
  void LeapFromOpposite(bool isLeft) const;
  bool InSync() const;
  int Multiplier() const;
  float PlayerX() const;
};

}  // namespace bb
