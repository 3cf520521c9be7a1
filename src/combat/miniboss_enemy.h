#pragma once
// The miniboss: one phase per health point, announced on the spawner's step
// display. Each surviving hit starts the next phase: plain, armoured (only
// charged strikes get through) or a jump over the fighter to the other lane.

#include <vector>

#include "combat/enemy.h"
#include "level/miniboss_steps.h"

namespace bb {

class MinibossEnemy : public Enemy {
 public:
  static constexpr platform::Vec2 kBarSize{80, kHealthBarHeight};
  // Phases shown at once on the step display.
  static constexpr int kShownSteps = 4;

  // ---- set on the template
  float speedAfterJump = 40;
  float armouredKnockback = 250;
  float jumpLandingOffset = 60;
  float phaseSpeed = 40;
  platform::GameObject* armourDisplay = nullptr;
  float boostFactor = 1.25f;  // between 1 and 1.5

  // ---- state
  std::vector<MinibossStep> steps;
  int stepIndex = 0;
  float jumpDelta = 0;
  bool speedBoosted = false;
  bool jumpingOver = false;
  bool armoured = false;

  void Spawn(bool left, float forward, float back, BonusType bonus, int amount, ArmourType armourType) override;
  bool TakeHit(AttackType type, int damage) override;
  void BounceBack() override;
  void PlaceAt(float x) override;

  bool IsMiniboss() const override { return true; }
  MinibossSteps TakeSnapshot() const override { return MinibossSteps{steps}; }
  void ApplySnapshot(const MinibossSteps& recorded) override;

  bool IsArmoured() const { return armoured; }
  void SetArmored(bool state);
  void SetSpeedBoost(bool state);

  // The phase at a position of the list; positions past its end read as Null.
  MinibossStep StepAt(int position) const;
  // The slide of a jump over the fighter from `distance` (DistanceToPlayer).
  float JumpDeltaFrom(float distance) const;

 protected:
  void FrameStep() override;
  void OnSlideFinished() override;
  platform::Routine KnockbackRoutine() override;
  platform::Routine DeathRoutine() override;

 private:
  // Unarmoured, at phase speed, the first phase after the opening one next.
  void StartFight();
  void StartPhase(MinibossStep step);
  void JumpOver();
  void Land();
  // The spawner's display shows the kShownSteps phases from `first` on.
  void ShowSteps(int first) const;
  void FaceGroundMarker();
};

}  // namespace bb
