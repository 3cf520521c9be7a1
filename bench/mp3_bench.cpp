// LoadNow of a 3-minute stereo MP3 against the reference command-line decoder
// writing the same file as raw 16-bit PCM to /dev/null (`mpg123 -q -s FILE`),
// timed side by side in each iteration. Counters:
//   ratio_to_mpg123  LoadNow time / reference time (goal: at most 1.2)
//   peak_to_pcm      peak memory growth during LoadNow / decoded PCM as floats
//                    (goal: at most 2.2)
// The song is made once per run with sox and lame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/mp3_loader.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "bench_song.h"

namespace {


const std::string& Song() {
  static const std::string path =
      bench::MakeSong("beatbrawl-mp3-bench", "three_minutes.mp3", [](const std::string& f, const std::string& mp3) {
        const std::string wav = f + "three_minutes.wav";
        return "sox -R -n -r 44100 -c 2 -b 16 '" + wav +
               "' synth 180 sine 330 sine 523 synth 180 pinknoise mix vol 0.5 && lame --quiet -b 192 '" + wav +
               "' '" + mp3 + "' && rm -f '" + wav + "'";
      });
  return path;
}

// Resident and peak resident kilobytes of this process.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::char_traits<char>::length(field));
  return -1;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_LoadNowThreeMinutesVsMpg123(benchmark::State& state) {
  const std::string& song = Song();
  if (song.empty()) {
    state.SkipWithError("could not make the song (sox and lame needed)");
    return;
  }
  bb::platform::Log::SetStderr(false);
  bb::platform::Engine engine{std::make_unique<bb::platform::HeadlessBackend>()};
  auto* loader = engine.CreateObject("loader")->AddComponent<bb::Mp3Loader>();
  const std::string reference = "mpg123 -q -s '" + song + "' > /dev/null";
  double loadTotal = 0, referenceTotal = 0, peakRatio = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(reference.c_str()) != 0) {
      state.SkipWithError("mpg123 failed");
      return;
    }
    referenceTotal += Seconds(std::chrono::steady_clock::now() - t0);

    ResetPeak();
    const long before = StatusKb("VmRSS:");
    t0 = std::chrono::steady_clock::now();
    auto clip = loader->LoadNow(song);
    const double load = Seconds(std::chrono::steady_clock::now() - t0);
    const long peak = StatusKb("VmHWM:");
    if (!clip) {
      state.SkipWithError("LoadNow failed");
      return;
    }
    const double pcmKb = static_cast<double>(clip->Samples().size()) * sizeof(float) / 1024.0;
    peakRatio = std::max(peakRatio, static_cast<double>(peak - before) / pcmKb);
    loadTotal += load;
    state.SetIterationTime(load);
    clip->Destroy();
  }
  state.counters["ratio_to_mpg123"] = loadTotal / referenceTotal;
  state.counters["mpg123_ms"] = 1000.0 * referenceTotal / static_cast<double>(state.iterations());
  state.counters["peak_to_pcm"] = peakRatio;
}
BENCHMARK(BM_LoadNowThreeMinutesVsMpg123)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
