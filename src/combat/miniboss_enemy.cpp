#include "combat/miniboss_enemy.h"

#include <algorithm>
#include <cmath>

#include "combat/blow_rules.h"
#include "combat/lane_jump.h"
#include "combat/lane_strikes.h"
#include "combat/strike_zone.h"
#include "level/enemy_spawner.h"
#include "level/run_counts.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/xml_record.h"

namespace bb {

using platform::WaitSeconds;

namespace {
constexpr float kJumpSeconds = 0.1f;
constexpr float kKnockbackSlideSeconds = 0.08f;
constexpr float kPlainKnockbackUnits = 150;
constexpr float kBounceExtraUnits = 200;
constexpr float kDeathSeconds = 1.5f;
}  // namespace

// ---- spawning ----------------------------------------------------------------

void MinibossEnemy::Spawn(bool left, float forward, float back, BonusType bonus, int amount, ArmourType) {
  // Its armour is a phase of the fight, never the spawn record's.
  Enemy::Spawn(left, forward, back, bonus, amount, ArmourType::Normal);
  steps.assign(1, MinibossStep::None);
  auto& random = platform::Random::Shared();
  for (int i = 1; i < health; ++i) steps.push_back(static_cast<MinibossStep>(random.Range(0, 3)));
  jumpingOver = false;
  StartFight();
}

void MinibossEnemy::ApplySnapshot(const MinibossSteps& recorded) {
  steps = recorded.steps;
  StartFight();
}

void MinibossEnemy::StartFight() {
  SetArmored(false);
  speed = phaseSpeed;
  speedBoosted = false;
  stepIndex = 1;
  if (healthBar) healthBar->size = kBarSize;
  ShowSteps(stepIndex);
}

MinibossStep MinibossEnemy::StepAt(int position) const {
  if (position < 0 || position >= static_cast<int>(steps.size())) return MinibossStep::Null;
  return steps[static_cast<std::size_t>(position)];
}

void MinibossEnemy::ShowSteps(int first) const {
  EnemySpawner* spawner = EnemySpawner::Instance;
  if (!spawner) return;
  std::vector<MinibossStep> shown;
  for (int i = 0; i < kShownSteps; ++i) shown.push_back(StepAt(first + i));
  spawner->ShowMinibossSequence(shown);
}

// ---- blows -------------------------------------------------------------------

bool MinibossEnemy::TakeHit(AttackType type, int damage) {
  // In the air it already heads the other lane; a blow then changes nothing.
  if (dying || jumpingOver) return false;
  // An armoured phase lets a charged strike through, nothing else.
  if (armoured && !blows::Admits(blows::kChargeOnly, type, damage)) return false;
  StartDamageAnimation();
  // An ordinary strike costs one phase whatever its damage (the scythe's too).
  health -= blows::MinibossPhasesTaken(type, damage);
  jumpDelta = JumpDeltaFrom(DistanceToPlayer());

  if (health <= 0) {
    health = 0;
    if (healthBar) healthBar->size = {0, 0};
    dying = true;
    Show(groundMarker, false);
    Show(armourDisplay, false);
    if (EnemySpawner::Instance) EnemySpawner::Instance->ResumeAfterMiniboss();
    Die();
    return true;
  }
  // A recorded list shorter than the fight (an old or damaged replay) goes on with plain phases.
  const MinibossStep step = StepAt(stepIndex);
  StartPhase(step == MinibossStep::Null ? MinibossStep::None : step);
  ++RunCounts::Current().minibossPhaseChanges;
  ShowSteps(stepIndex);
  ++stepIndex;
  return false;
}

float MinibossEnemy::JumpDeltaFrom(float distance) const {
  const StrikeZone* zone = StrikeZone::Instance;
  const float ownReach = zone ? (isLeft ? zone->baseReachLeft : zone->baseReachRight) : 0.0f;
  const float otherReach = zone ? (isLeft ? zone->baseReachRight : zone->baseReachLeft) : 0.0f;
  const float across = std::fabs(distance);
  // Struck within its side's reach it lands the designed distance over the
  // fighter; struck from further out (a disc) it lands as far out on the
  // other side, so it always ends beyond the fighter and walks in again.
  const float landing = across <= ownReach ? std::max(otherReach + jumpLandingOffset - across, jumpLandingOffset) : across;
  const float delta = across + landing;
  return isLeft ? delta : -delta;
}

void MinibossEnemy::StartPhase(MinibossStep step) {
  switch (step) {
    case MinibossStep::Armor:
      knockbackPending = true;
      SetArmored(true);
      speed = phaseSpeed;
      break;
    case MinibossStep::Jump:
      JumpOver();
      break;
    default:
      knockbackPending = true;
      SetArmored(false);
      speed = phaseSpeed;
      break;
  }
}

void MinibossEnemy::JumpOver() {
  SetArmored(false);
  CancelSlide();
  jumping = jumpingOver = true;
  ++RunCounts::Current().jumps;
  // It takes the head of the other lane with it, so the strikes there meet it.
  if (LaneStrikes::Instance) LaneStrikes::Instance->MoveAcross(*this, !isLeft);
  PlayNamed("fade_out");
  SlideBy(jumpDelta, kJumpSeconds);
}

void MinibossEnemy::OnSlideFinished() {
  if (jumpingOver) Land();
}

void MinibossEnemy::Land() {
  PlayNamed("fade_in");
  speed = speedAfterJump;
  isLeft = !isLeft;
  MirrorGroundMarker(groundMarker, isLeft);
  FaceSide();
  jumping = jumpingOver = false;
}

void MinibossEnemy::PlaceAt(float newX) {
  const bool midLeap = jumpingOver;
  Enemy::PlaceAt(newX);
  // The leap's slide is gone; it already heads the other lane, so it lands there.
  if (midLeap) Land();
  jumpingOver = false;
}

// ---- moves -------------------------------------------------------------------

void MinibossEnemy::BounceBack() {
  const float a = BaseReachOwnSide() + kBounceExtraUnits;
  if (a <= 0) return;
  if (animState != EnemyAnimState::Dash) PlayState(EnemyAnimState::Dash, false);
  SlideBy(isLeft ? -a : a, KnockbackSeconds());
}

platform::Routine MinibossEnemy::KnockbackRoutine() {
  const float r = BaseReachOwnSide() + (armoured ? armouredKnockback : kPlainKnockbackUnits);
  co_await WaitSeconds(FighterDashSeconds());
  SlideBy(isLeft ? -r : r, kKnockbackSlideSeconds);
  co_await WaitSeconds(kKnockbackSlideSeconds);
  recoiling = false;
}

platform::Routine MinibossEnemy::DeathRoutine() {
  co_await WaitSeconds(FighterDashSeconds());
  PlayDeath(false);
  Show(kindIcon, false);
  co_await WaitSeconds(kDeathSeconds);
  gameObject().SetActive(false);
}

void MinibossEnemy::FrameStep() {
  Enemy::FrameStep();
  // Its bar shows that it is the miniboss, not how much health it has left.
  if (healthBar && !dying) healthBar->size = kBarSize;
}

// ---- phases ------------------------------------------------------------------

void MinibossEnemy::SetArmored(bool state) {
  armoured = state;
  Show(armourDisplay, state);
}

void MinibossEnemy::SetSpeedBoost(bool state) {
  if (state == speedBoosted) return;
  speedBoosted = state;
  speed = state ? speed * boostFactor : speed / boostFactor;
  platform::Log::Info("Speed boost. Speed=" + platform::FormatXmlFloat(speed));
}

}  // namespace bb
