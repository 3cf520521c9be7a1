// Rendering the game's songs: time to render each built-in song against the
// song's own playing time (the anchor). The ratio must stay far below 1 so the
// music can be made on first start without a wait.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "audio/synth/instrument_presets.h"
#include "audio/synth/song_renderer.h"
#include "audio/synth/voice_renderer.h"
#include "audio/synth/song_script.h"
#include "audio/synth/synth_content.h"
#include "platform/log.h"

namespace {

using namespace bb::synth;

const std::filesystem::path kResources = std::filesystem::path(BB_SOURCE_DIR) / "data";

void BM_RenderSong(benchmark::State& state, const std::filesystem::path& script) {
  const SongParse parse = SongScript::Load(script);
  if (!parse.song) {
    state.SkipWithError("script does not parse");
    return;
  }
  for (auto _ : state) {
    PcmBuffer pcm = SongRenderer::Render(*parse.song);
    benchmark::DoNotOptimize(pcm.samples.data());
  }
  // The anchor is the song's own duration: render time per second of song
  // (below 1 means faster than playing it) and its inverse, the speed-up.
  const double songSeconds = parse.song->Seconds() * static_cast<double>(state.iterations());
  state.counters["song_s"] = parse.song->Seconds();
  state.counters["render_per_song_s"] =
      benchmark::Counter(songSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_realtime"] = benchmark::Counter(songSeconds, benchmark::Counter::kIsRate);
}

const int kRegistered = [] {
  for (const auto& script : SynthContent::SongScripts(kResources)) {
    benchmark::RegisterBenchmark(("BM_RenderSong/" + script.stem().string()).c_str(), BM_RenderSong, script)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return 0;
}();

}  // namespace

namespace {

// One held pad chord tone (two detuned saws through a low-pass), per second of
// sound made: the inner loop of the synthesiser.
void BM_PadNote(benchmark::State& state) {
  const auto pad = bb::synth::InstrumentPresets::Make("pad");
  bb::synth::NoteRequest note;
  note.frequency = 220.0;
  note.gateSamples = 44100 * 2;
  double seconds = 0.0;
  for (auto _ : state) {
    auto out = bb::synth::VoiceRenderer::Render(pad->layers, note);
    seconds += static_cast<double>(out.size() / 2) / 44100.0;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["sound_s_per_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PadNote)->Unit(benchmark::kMillisecond);

}  // namespace
