// The per-frame analysis pipeline (mix-down of a stereo window, real transform,
// magnitude, the four band analyses) against the anchor: FFTW's single-precision
// 2048-point real transform, run in the same program. Then the beat tracker: one
// tempo estimation, and the whole feed of a 4-minute song with its estimations.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "analysis/band_analysis.h"
#include "analysis/beat_tracker.h"
#include "analysis/segment_detector.h"
#include "analysis/signal_math.h"
#include "analysis/tempo_estimation.h"
#include "platform/worker_pool.h"

#if BB_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

using namespace bb::analysis;

constexpr int kWindow = 2048;
constexpr int kFrame = 1470;

std::vector<float> NoiseSong(int frames) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> value(-0.5f, 0.5f);
  std::vector<float> song(2 * (static_cast<std::size_t>(frames) * kFrame + kWindow));
  for (float& x : song) x = value(rng);
  return song;
}

void BM_FramePipeline(benchmark::State& state) {
  constexpr int kSongFrames = 6000;
  const auto song = NoiseSong(kSongFrames);
  std::vector<std::unique_ptr<BandAnalysis>> bands;
  bands.push_back(std::make_unique<BandAnalysis>(0, 30, "low"));
  bands.push_back(std::make_unique<BandAnalysis>(30, 350, "mid"));
  bands.push_back(std::make_unique<BandAnalysis>(370, 900, "high"));
  bands.push_back(std::make_unique<BandAnalysis>(0, 350, "all"));
  for (auto& band : bands) band->Init(kSongFrames);
  std::vector<BandAnalysis*> pipeline;
  for (auto& band : bands) pipeline.push_back(band.get());
  std::vector<float> mono(kWindow), magnitude(kWindow / 2);
  const std::span<const float> samples(song);
  int index = 0;
  for (auto _ : state) {
    if (index == kSongFrames) {
      for (auto& band : bands) band->Init(kSongFrames);
      index = 0;
    }
    SignalMath::MonoMix(samples.subspan(2 * static_cast<std::size_t>(index) * kFrame, 2 * kWindow), mono, 2);
    SignalMath::RealFFT(mono);
    SignalMath::Magnitude(mono, magnitude);
    BandAnalysis::AnalyzeBands(pipeline, magnitude, index);
    benchmark::DoNotOptimize(magnitude.data());
    ++index;
  }
}
BENCHMARK(BM_FramePipeline)->Unit(benchmark::kNanosecond);

void BM_RealTransform2048(benchmark::State& state) {
  const auto song = NoiseSong(2);
  std::vector<float> data(kWindow);
  for (auto _ : state) {
    std::copy(song.begin(), song.begin() + kWindow, data.begin());
    SignalMath::RealFFT(data);
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(BM_RealTransform2048)->Unit(benchmark::kNanosecond);

#if BB_HAVE_FFTW
// The anchor: the bare transform, out of place, planned once with FFTW_MEASURE.
void BM_FftwReal2048(benchmark::State& state) {
  const auto song = NoiseSong(2);
  float* in = fftwf_alloc_real(kWindow);
  fftwf_complex* out = fftwf_alloc_complex(kWindow / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(kWindow, in, out, FFTW_MEASURE);
  std::copy(song.begin(), song.begin() + kWindow, in);
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
}
BENCHMARK(BM_FftwReal2048)->Unit(benchmark::kNanosecond);
#endif

// Onset values of a song at 128 bpm over noise, 30 frames per second.
std::vector<float> OnsetValues(int count) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> noise(-2.0f, 2.0f);
  std::vector<float> values(count);
  for (int i = 0; i < count; ++i) values[i] = noise(rng);
  for (double at = 0; at < count; at += 1800.0 / 128) values[static_cast<int>(at)] += 10.0f;
  return values;
}

// One estimation: measuring a 310-value snapshot and applying the result.
void BM_TempoEstimation(benchmark::State& state) {
  const auto values = OnsetValues(TempoEstimation::kSignalLength);
  TempoEstimation estimation;
  TempoState tempo;
  for (auto _ : state) {
    std::copy(values.begin(), values.end(), estimation.snapshot.begin());
    estimation.Measure();
    estimation.Apply(tempo);
    benchmark::DoNotOptimize(tempo.beatCounter);
  }
}
BENCHMARK(BM_TempoEstimation)->Unit(benchmark::kMicrosecond);

// 7,200 values (4 minutes at 30 frames per second) with their 344 estimations, on the
// shared pool (argument 0) or inline on the feeding thread (argument 1).
void BM_BeatTrackerSong(benchmark::State& state) {
  const auto values = OnsetValues(7200);
  bb::platform::WorkerPool pool(bb::platform::WorkerPool::Shared().ThreadCount());
  pool.SetInline(state.range(0) == 1);
  BeatTracker tracker(pool);
  for (auto _ : state) {
    tracker.Init(1.0f / 30);
    for (const float v : values) tracker.AddSample(v);
    tracker.FillStart();
    tracker.FillEnd();
    benchmark::DoNotOptimize(tracker.beatFrames().data());
  }
  state.counters["beats"] = static_cast<double>(tracker.beatFrames().size());
}
BENCHMARK(BM_BeatTrackerSong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A whole 4-minute song the way the analyser runs it: every frame's pipeline, the tracker
// fed from the flux of "all" 10 frames behind, segment detection 350 behind. The audio
// repeats every 600 frames to keep the buffer small. Estimations on the shared pool's
// threads (argument 0) or inline (argument 1).
void BM_WholeSongAnalysis(benchmark::State& state) {
  constexpr int kSongFrames = 7200;
  constexpr int kAudioFrames = 600;
  auto song = NoiseSong(kAudioFrames);
  for (double at = 0; at < kAudioFrames; at += 1800.0 / 128) {
    const auto start = static_cast<std::size_t>(at * kFrame);
    for (std::size_t s = 0; s < 400; ++s) song[2 * (start + s)] *= 6.0f;
  }
  BandAnalysis low(0, 30, "low"), mid(30, 350, "mid"), high(370, 900, "high"), all(0, 350, "all");
  BandAnalysis* bands[] = {&low, &mid, &high, &all};
  bb::platform::WorkerPool pool(bb::platform::WorkerPool::Shared().ThreadCount());
  pool.SetInline(state.range(0) == 1);
  BeatTracker tracker(pool);
  SegmentDetector segmenter(all.data());
  std::vector<float> mono(kWindow), magnitude(kWindow / 2);
  const std::span<const float> samples(song);
  for (auto _ : state) {
    for (auto* band : bands) band->Init(kSongFrames);
    tracker.Init(1.0f / 30);
    segmenter.Init();
    for (int index = 0; index < kSongFrames; ++index) {
      const int frame = index % kAudioFrames;
      SignalMath::MonoMix(samples.subspan(2 * static_cast<std::size_t>(frame) * kFrame, 2 * kWindow), mono, 2);
      SignalMath::RealFFT(mono);
      SignalMath::Magnitude(mono, magnitude);
      BandAnalysis::AnalyzeBands(bands, magnitude, index);
      if (index >= 10) tracker.AddSample(all.data().flux()[index - 10]);
      segmenter.Detect(index - 350);
    }
    tracker.FillStart();
    tracker.FillEnd();
  }
  state.counters["beats"] = static_cast<double>(tracker.beatFrames().size());
}
BENCHMARK(BM_WholeSongAnalysis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
