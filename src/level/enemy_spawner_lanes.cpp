// The lane walk, the lane speed factor and the position stamps of replays.

#include <cmath>
#include <utility>

#include "level/enemy_spawner.h"
#include "level/run_clock.h"
#include "platform/log.h"

namespace bb {

void EnemySpawner::MoveLanes() {
  const float step = platform::Time::deltaTime() * laneSpeed * LaneSpeedScale() * (IsDoubleTempo() ? 2.0f : 1.0f);
  MoveLane(leftLane, 1.0f, step);
  MoveLane(rightLane, -1.0f, step);
}

// `direction` is +1 for the left lane (walking towards +x) and -1 for the
// right one. The fighter's x is common to both enemies of a pair, so their
// distances to it compare like their own x positions.
void EnemySpawner::MoveLane(Lane& lane, float direction, float step) {
  LaneEnemy* previous = nullptr;
  for (LaneEnemy* enemy = lane.head(); enemy; previous = enemy, enemy = Lane::Next(*enemy)) {
    if (enemy->sliding) continue;
    float& x = enemy->gameObject().transform().localPosition.x;
    if (previous) {
      const float ahead = previous->x();
      if ((x - ahead) * direction > 0) {
        // Overtook the one in front (a leap, a knock-back of the other): back in line.
        x = ahead - 10.0f * direction;
      } else {
        const float need = previous->boxBack > enemy->boxForward ? previous->boxBack : enemy->boxForward;
        const float gap = std::fabs(x - ahead);
        if (gap < need) x -= (need - gap) * direction;
      }
    }
    x += step * enemy->speed * direction;
  }
}

platform::Routine EnemySpawner::WalkAheadEveryFrame() {
  for (;;) {
    co_await platform::EndOfFrame();
    ShowWalkAhead();
  }
}

void EnemySpawner::ShowWalkAhead() {
  PutBackWalkAhead();
  const float offset = RunClock::Instance ? RunClock::Instance->visualOffset : 0.0f;
  if (offset == 0 || RunClock::Paused()) return;
  // The walk's speed per second of the song as heard.
  const float perSecond = laneSpeed * LaneSpeedScale() * (IsDoubleTempo() ? 2.0f : 1.0f) * platform::Time::timeScale();
  for (auto [lane, direction] : {std::pair{&leftLane, 1.0f}, std::pair{&rightLane, -1.0f}}) {
    for (LaneEnemy* enemy : *lane) {
      if (enemy->sliding) continue;
      float& x = enemy->gameObject().transform().localPosition.x;
      shownAhead_.push_back({enemy, x});
      x += offset * perSecond * enemy->speed * direction;
    }
  }
}

// Only enemies still in a lane are touched: one destroyed since has left it.
void EnemySpawner::PutBackWalkAhead() {
  if (shownAhead_.empty()) return;
  for (const Lane* lane : {&leftLane, &rightLane}) {
    for (LaneEnemy* enemy : *lane) {
      for (const ShownAhead& shown : shownAhead_) {
        if (shown.enemy == enemy) enemy->gameObject().transform().localPosition.x = shown.x;
      }
    }
  }
  shownAhead_.clear();
}

float EnemySpawner::LaneSpeedScale() const { return Bpm() / 100.0f * Tuning().speedFactor; }

void EnemySpawner::SlowLanes() { SetLaneSpeedFor(slowLaneSpeed, Tuning().slowTimeBeats); }

void EnemySpawner::SpeedUpLanes() { SetLaneSpeedFor(fastLaneSpeed, Tuning().fastTimeBeats); }

void EnemySpawner::SetLaneSpeedFor(float speed, float beats) {
  if (lanesFrozen) return;
  laneSpeed = speed;
  StopRoutine(restore_);
  restore_ = StartRoutine(RestoreLaneSpeed(BeatDuration() * beats));
}

platform::Routine EnemySpawner::RestoreLaneSpeed(float seconds) {
  co_await platform::WaitSeconds(seconds);
  laneSpeed = 1;
}

void EnemySpawner::FreezeLanes() {
  lanesFrozen = true;
  StopRoutine(restore_);
  frozenBeats = 1;
  laneSpeed = 0;
}

void EnemySpawner::ThawLanesTick() {
  if (!lanesFrozen) return;
  if (frozenBeats > 0) {
    --frozenBeats;
  } else {
    lanesFrozen = false;
    laneSpeed = 1;
  }
}

std::vector<PositionStamp> EnemySpawner::TakePositionStamp() const {
  std::vector<PositionStamp> stamps;
  stamps.reserve(leftLane.size() + rightLane.size());
  for (const Lane* lane : {&leftLane, &rightLane}) {
    for (const LaneEnemy* enemy : *lane) stamps.push_back({enemy->replayId, enemy->x()});
  }
  return stamps;
}

void EnemySpawner::ApplyPositionStamp(const std::vector<PositionStamp>& stamps) {
  for (const PositionStamp& stamp : stamps) {
    LaneEnemy* found = nullptr;
    for (const Lane* lane : {&leftLane, &rightLane}) {
      for (LaneEnemy* enemy : *lane) {
        if (enemy->replayId == stamp.id) {
          found = enemy;
          break;
        }
      }
      if (found) break;
    }
    if (found && found->sliding) {
      // A bounce, knock-back or leap under way went on in the recorded run:
      // the enemy takes the recorded x for this frame's blow and its slide
      // carries on, as it did live.
      found->SetX(stamp.x);
    } else if (found) {
      found->PlaceAt(stamp.x);
    } else {
      platform::Log::Error("APPLY POS STAMP ERROR: no enemy found " + stamp.id);
    }
  }
}

}  // namespace bb
