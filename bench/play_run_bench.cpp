// The per-frame update cost (no drawing) of a headless run of the busiest
// built-in level (level 5, autoplay), from the run's own frame timings, as
// ratios against the goals: a median of 200 us and a 99th percentile of 1 ms
// per frame. A ratio below 1 meets the goal. On Normal the built-in player
// plays the whole song; on Hard the denser sets usually beat it before the end.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "shell/headless_run.h"

namespace {

constexpr double kMedianGoalMicros = 200;
constexpr double kP99GoalMicros = 1000;

void BM_BusiestLevelFrames(benchmark::State& state) {
  bb::platform::Log::SetEnabled(false);
  const auto folder = std::filesystem::temp_directory_path() / "bb_play_run_bench";
  std::filesystem::create_directories(folder);
  bb::platform::Prefs::Open(folder / "prefs.db");
  bb::RunRequest request;
  request.level = 5;
  request.difficulty = static_cast<bb::Difficulty>(state.range(0));
  request.autoplay = true;
  request.seed = 7;
  bb::RunReport report;
  for (auto _ : state) {
    if (!bb::HeadlessRun::Play(request, &report)) {
      state.SkipWithError("the level could not be played");
      break;
    }
  }
  state.counters["frames"] = static_cast<double>(report.frames);
  state.counters["median_us"] = report.frameMicrosMedian;
  state.counters["p99_us"] = report.frameMicrosP99;
  state.counters["median_vs_200us"] = report.frameMicrosMedian / kMedianGoalMicros;
  state.counters["p99_vs_1ms"] = report.frameMicrosP99 / kP99GoalMicros;
  state.counters["kills"] = report.outcome.kills;
  state.counters["victory"] = report.outcome.victory ? 1 : 0;
  bb::platform::Prefs::Close();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BusiestLevelFrames)
    ->ArgName("difficulty")
    ->Arg(static_cast<int>(bb::Difficulty::Normal))
    ->Arg(static_cast<int>(bb::Difficulty::Hard))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
