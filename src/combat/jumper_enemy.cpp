#include "combat/jumper_enemy.h"

#include <algorithm>
#include <cmath>

#include "combat/blow_rules.h"
#include "combat/lane_jump.h"
#include "combat/lane_strikes.h"
#include "combat/strike_zone.h"
#include "level/run_counts.h"

namespace bb {

namespace {
constexpr float kJumpSeconds = 0.1f;
}  // namespace

void JumperEnemy::Spawn(bool left, float forward, float back, BonusType bonus, int amount, ArmourType armourType) {
  Enemy::Spawn(left, forward, back, bonus, amount, armourType);
  sliding = jumpPending = jumpingOver = false;
  hitIndex = 0;
}

bool JumperEnemy::JumpsAt(int hit) const {
  return hit >= 0 && hit < static_cast<int>(jumpPattern.size()) && jumpPattern[static_cast<std::size_t>(hit)];
}

// Every armour alike: the jumper's own rules replace the armour's.
bool JumperEnemy::TakeHit(AttackType type, int damage) {
  // In the air, or about to leap: it already heads the other lane, and a
  // second blow must neither move it back nor call the leap off.
  if (dying || jumpingOver || jumpPending) return false;
  CancelSlide();
  health = blows::HealthAfter(health, type, damage);
  // A blow it leaps at never fells it, a charged one neither: the leap is its answer to that blow.
  if (!blows::FellsOutright(type) && JumpsAt(hitIndex)) health = std::max(health, 1);
  Stun();
  // It lands one reach step inside the zone's border on the other side,
  // wherever it was struck: over the fighter, then the distance in.
  const float across = std::fabs(DistanceToPlayer());
  if (const StrikeZone* zone = StrikeZone::Instance) {
    jumpDelta = isLeft ? across + zone->reachRight - zone->reachStep : -(across + zone->reachLeft - zone->reachStep);
  } else {
    jumpDelta = isLeft ? across : -across;
  }

  if (health < 1) {
    health = 0;
    HideBar();
    dying = true;
    Show(groundMarker, false);
    Die();
    return true;
  }
  RedrawBar();
  const bool jumps = JumpsAt(hitIndex);
  jumping = jumpPending = jumps;
  if (jumps) {
    PlayNamed("fade_out");
    // It takes the head of the other lane with it, so the strikes there meet it.
    if (LaneStrikes::Instance) LaneStrikes::Instance->MoveAcross(*this, !isLeft);
  } else {
    knockbackPending = true;
  }
  ++hitIndex;
  return false;
}

void JumperEnemy::FrameStep() {
  Enemy::FrameStep();
  if (!jumpPending || sliding) return;
  jumpingOver = true;
  ++RunCounts::Current().jumps;
  SlideBy(jumpDelta, kJumpSeconds);
  jumpPending = false;
}

void JumperEnemy::OnSlideFinished() {
  if (jumpingOver) Land();
}

void JumperEnemy::Land() {
  PlayNamed("fade_in");
  RedrawBar();
  isLeft = !isLeft;
  MirrorGroundMarker(groundMarker, isLeft);
  FaceSide();
  jumping = jumpingOver = false;
}

void JumperEnemy::PlaceAt(float newX) {
  const bool leaping = jumpPending || jumpingOver;
  Enemy::PlaceAt(newX);
  // The leap will not run now; it already heads the other lane, so it lands there.
  if (leaping) Land();
  jumpPending = jumpingOver = false;
}

}  // namespace bb
