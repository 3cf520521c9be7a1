// Decoding and whole-song analysis of a 3-minute stereo 44.1 kHz MP3, the way
// beatbrawl-analyze runs them, beside two commands run on the same file in the same
// iteration: `aubio tempo FILE` (a beat tracker that decodes and analyses the song
// itself) and `mpg123 -q -s FILE > /dev/null` (decoding alone). Counters:
//   to_aubio         (decode + analysis) / aubio tempo      goal: under 0.5
//   analysis_to_decode  analysis / decode                   goal: under 1
//   decode_ms, analysis_ms, aubio_ms, mpg123_ms             per iteration
// The song (noise beats at 128 bpm over two tones) is made once per run with sox
// and lame; aubio-tools is needed only here.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "analysis/song_analyzer.h"
#include "audio/decode_to_clip.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "bench_song.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string& Song() {
  static const std::string path = bench::MakeSong(
      "beatbrawl-analyze-bench", "three_minutes_128bpm.mp3", [](const std::string& f, const std::string& mp3) {
        return bench::BeatSongCommand(f, mp3, "synth 180 sine 220 sine 330 vol 0.2", "-b 192");
      });
  return path;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double TimeCommand(const std::string& command) {
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return Seconds(Clock::now() - start);
}

void BM_AnalyzeThreeMinutesVsAubio(benchmark::State& state) {
  const std::string& song = Song();
  if (song.empty()) {
    state.SkipWithError("could not make the song (sox and lame needed)");
    return;
  }
  bb::platform::Log::SetStderr(false);
  double decode = 0, analysis = 0, aubio = 0, mpg123 = 0;
  for (auto _ : state) {
    const double a = TimeCommand("aubio tempo '" + song + "' > /dev/null 2>&1");
    const double m = TimeCommand("mpg123 -q -s '" + song + "' > /dev/null");
    if (a < 0 || m < 0) {
      state.SkipWithError("aubio tempo or mpg123 failed (aubio-tools and mpg123 needed)");
      return;
    }
    aubio += a;
    mpg123 += m;

    auto start = Clock::now();
    auto clip = bb::DecodeToClip(song);
    const double d = Seconds(Clock::now() - start);
    if (!clip) {
      state.SkipWithError("decoding failed");
      return;
    }
    bb::platform::Engine engine{std::make_unique<bb::platform::HeadlessBackend>()};
    auto* object = engine.CreateObject("Song");
    object->AddComponent<bb::platform::AudioSource>();
    auto* analyzer = object->AddComponent<bb::analysis::SongAnalyzer>();
    analyzer->SetAnalyzeWholeSong(true);
    start = Clock::now();
    analyzer->NewSong(clip);
    while (!analyzer->songReady()) {
      engine.Step();
      if (!analyzer->songReady()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const double s = Seconds(Clock::now() - start);
    decode += d;
    analysis += s;
    state.SetIterationTime(d + s);
    state.counters["beats"] = analyzer->beats().Count();
    clip->Destroy();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["to_aubio"] = (decode + analysis) / aubio;
  state.counters["analysis_to_decode"] = analysis / decode;
  state.counters["decode_ms"] = 1000.0 * decode / n;
  state.counters["analysis_ms"] = 1000.0 * analysis / n;
  state.counters["aubio_ms"] = 1000.0 * aubio / n;
  state.counters["mpg123_ms"] = 1000.0 * mpg123 / n;
}
BENCHMARK(BM_AnalyzeThreeMinutesVsAubio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
