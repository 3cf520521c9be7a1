// Frame time of the presentation demo drawn by the SDL backend, without and
// with 500 extra spinning sprites; the plain demo is the anchor of the ratio.
// Needs a display (xvfb-run -a build/test/bb_bench --benchmark_filter=DemoFrame);
// without one the benchmarks are not registered and a line says so.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/demo/demo_ui_scene.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using namespace bb::platform;

void DemoFrame(benchmark::State& state) {
  sdl::SdlOptions options;
  options.vSync = false;
  options.paceFrames = false;  // as fast as it draws
  std::string error;
  auto backend = sdl::SdlBackend::Create(options, &error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string renderer = backend->rendererName();
  Engine engine(std::move(backend));
  Presentation presentation(engine);
  DemoUiOptions demo;
  demo.extraSprites = static_cast<int>(state.range(0));
  RegisterDemoUiScene(engine, demo);
  engine.LoadScene(kDemoUiScene);
  engine.StepFrames(30);  // pictures and texts loaded, caches warm
  for (auto _ : state) engine.Step();
  state.counters["drawItems"] = static_cast<double>(presentation.drawList().items.size());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(renderer + " renderer");
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

const bool registered = [] {
  if (!HasDisplay()) {
    std::fprintf(stderr, "DemoFrame benchmarks skipped: no display (run them under xvfb-run -a)\n");
    return false;
  }
  benchmark::RegisterBenchmark("BM_DemoFrame", DemoFrame)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
  return true;
}();

}  // namespace
