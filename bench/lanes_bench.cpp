// Cost of the lane walk: one frame of MoveLanes with both lanes full, against
// the same spacing and stepping done on two plain arrays of positions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "level/enemy_spawner.h"
#include "level/lane_enemy.h"
#include "level/run_clock.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace {

using namespace bb;

// Both benchmarks build the same two lanes, 64 enemies a side, and time one frame of movement per
// iteration: first through EnemySpawner::MoveLanes on Walker objects, then over plain arrays.
// Positions carry over between iterations and are not reset. Speed, boxes, spacing, bpm and the
// sliding pattern are written out in both, so a change to one must be repeated in the other to
// keep the times comparable.
class Walker : public LaneEnemy {
 public:
  void Spawn(bool left, float forward, float back, BonusType, int, ArmourType) override {
    isLeft = left;
    boxForward = forward;
    boxBack = back;
  }
  void Retreat() override {}
  // Signed, so it is negative throughout the left lane's starting positions.
  float DistanceToPlayer() const override { return x(); }
};

constexpr int kPerLane = 64;

void BM_MoveLanes64PerLane(benchmark::State& state) {
  platform::Engine engine(std::make_unique<platform::HeadlessBackend>());
  platform::GameObject* field = engine.CreateObject("Field");
  auto* spawner = engine.CreateObject("EnemySpawner")->AddComponent<EnemySpawner>();
  spawner->fieldRoot = field;
  engine.CreateObject("RunClock")->AddComponent<RunClock>()->bpm = 128;
  for (int side = 0; side < 2; ++side) {
    Lane& lane = side == 0 ? spawner->leftLane : spawner->rightLane;
    const float out = side == 0 ? -1.0f : 1.0f;
    for (int i = 0; i < kPerLane; ++i) {
      auto* enemy = engine.CreateObject("Kappa", field)->AddComponent<Walker>();
      enemy->speed = 30;
      enemy->Spawn(side == 0, 4, 6, BonusType::None, 0, ArmourType::Normal);
      // Starts run outwards from -60 to -375 on the left and 60 to 375 on the right, so the last
      // one pushed is the farthest.
      enemy->SetX(out * (60.0f + 5.0f * static_cast<float>(i)));
      enemy->sliding = i % 16 == 7;
      lane.PushBack(*enemy);
    }
  }
  engine.Step();  // sets the frame time MoveLanes reads
  for (auto _ : state) {
    spawner->MoveLanes();
    benchmark::DoNotOptimize(spawner->leftLane.tail()->x());
  }
  state.counters["enemies"] = 2 * kPerLane;
}
BENCHMARK(BM_MoveLanes64PerLane)->Unit(benchmark::kNanosecond);

// Anchor: the same walk over positions in contiguous arrays, no objects.
void BM_AnchorArrayWalk64PerLane(benchmark::State& state) {
  struct Lanes {
    std::vector<float> x, speed, boxBack, boxForward;
    std::vector<char> sliding;
  } lanes[2];
  for (int side = 0; side < 2; ++side) {
    const float out = side == 0 ? -1.0f : 1.0f;
    for (int i = 0; i < kPerLane; ++i) {
      lanes[side].x.push_back(out * (60.0f + 5.0f * static_cast<float>(i)));
      lanes[side].speed.push_back(30);
      lanes[side].boxBack.push_back(6);
      lanes[side].boxForward.push_back(4);
      lanes[side].sliding.push_back(i % 16 == 7);
    }
  }
  // Volatile forces a fresh read each iteration, so the step cannot be folded into a constant; at
  // speed 30 an enemy moves 1.28 a frame.
  volatile float frame = 1.0f / 30.0f;
  const float bpm = 128;
  for (auto _ : state) {
    const float step = frame * 1.0f * bpm / 100.0f;
    for (int side = 0; side < 2; ++side) {
      Lanes& l = lanes[side];
      const float direction = side == 0 ? 1.0f : -1.0f;
      for (int i = 0; i < kPerLane; ++i) {
        // Enemies 7, 23, 39 and 55 never move here, yet still hold up those behind.
        if (l.sliding[i]) continue;
        float& x = l.x[i];
        if (i > 0) {
          // The one ahead has already had its turn this frame, so an ordinary gap of 5 measures
          // 6.28 here.
          const float ahead = l.x[i - 1];
          if ((x - ahead) * direction > 0) {
            x = ahead - 10.0f * direction;
          } else {
            const float need = std::max(l.boxBack[i - 1], l.boxForward[i]);
            const float gap = std::fabs(x - ahead);
            // Behind a slider at -95, an enemy at -100 has gap 5 and need 6, so it backs to -101,
            // then steps to -99.72.
            if (gap < need) x -= (need - gap) * direction;
          }
        }
        x += step * l.speed[i] * direction;
      }
    }
    benchmark::DoNotOptimize(lanes[0].x.back());
  }
  state.counters["enemies"] = 2 * kPerLane;
}
BENCHMARK(BM_AnchorArrayWalk64PerLane)->Unit(benchmark::kNanosecond);

}  // namespace
