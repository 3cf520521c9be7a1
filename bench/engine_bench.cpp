// Cost of one frame of the loop with many scripted objects.

#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace {

using namespace bb::platform;

// Times engine.Step() over a thousand objects that each carry one Spinner, so the figure covers
// the loop itself plus a small scripted update and a transform write per object.
class Spinner : public Behaviour {
 public:
  float angle = 0;
  void Update() override {
    angle += 90.0f * Time::deltaTime();
    // One subtraction is enough while a frame stays under 4 seconds, since 90 * 4 = 360.
    if (angle > 360.0f) angle -= 360.0f;
    transform().localRotation = angle;
  }
};

void BM_FrameWith1000Objects(benchmark::State& state) {
  Engine engine(std::make_unique<HeadlessBackend>());
  for (int i = 0; i < 1000; ++i) engine.CreateObject("o")->AddComponent<Spinner>();
  engine.Step();
  for (auto _ : state) engine.Step();
  state.counters["objects"] = 1000;
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
