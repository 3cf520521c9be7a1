// The per-frame analysis pipeline (mix-down of a stereo window, real transform,
// magnitude, the four band analyses) against the anchor: FFTW's single-precision
// 2048-point real transform, run in the same program.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "analysis/band_analysis.h"
#include "analysis/signal_math.h"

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

}  // namespace
