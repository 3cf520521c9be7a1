// The cost of the mix: eight playing players (stereo and mono clips, two of
// them resampled from 48 kHz, two through low-pass filters, one of those
// sweeping) rendered for one second of output, in the sound card's 1024-frame
// buffers. "share_of_real_time" is CPU seconds per second of sound; the goal
// is under 0.02 on one core.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio_low_pass_filter.h"
#include "platform/audio_output.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace {

using namespace bb::platform;

std::shared_ptr<AudioClip> Tone(double hz, int channels, int rate, int seconds) {
  const int frames = rate * seconds;
  auto clip = AudioClip::Create("tone", frames, channels, rate);
  std::vector<float> data(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      data[static_cast<size_t>(f * channels + c)] =
          0.1f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * (c + 1) * f / rate));
  clip->SetData(data, 0);
  return clip;
}

void BM_MixEightPlayersOneSecond(benchmark::State& state) {
  AudioOutput output(44100);
  AudioOutput::SetCurrent(&output);
  {
    Engine engine{std::make_unique<HeadlessBackend>()};
    std::vector<AudioLowPassFilter*> filters;
    for (int i = 0; i < 8; ++i) {
      GameObject* object = engine.CreateObject("player");
      if (i < 2) {
        filters.push_back(object->AddComponent<AudioLowPassFilter>());
        filters.back()->cutoffFrequency = 3000;
      }
      auto* source = object->AddComponent<AudioSource>();
      const bool resampled = i == 3 || i == 6;
      source->SetClip(Tone(220.0 * (i + 1), i % 3 == 2 ? 1 : 2, resampled ? 48000 : 44100, 4));
      source->SetPitch(i == 5 ? 0.97f : 1.0f);
      source->SetVolume(0.8f);
      source->SetLoop(true);
      source->Play();
    }
    engine.Step();
    std::vector<float> buffer(2 * 1024);
    int frame = 0;
    for (auto _ : state) {
      for (int done = 0; done < 44100; done += 1024) {
        const int n = std::min(1024, 44100 - done);
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        output.Render(buffer.data(), n);
        benchmark::DoNotOptimize(buffer.data());
        // A frame of the game every 1470 output frames: the second filter sweeps.
        if ((done / 1470) != ((done + n) / 1470)) {
          filters[1]->cutoffFrequency = 3000.0f + 16000.0f * static_cast<float>((++frame % 5) / 4.0);
          engine.Step();
        }
      }
    }
    state.counters["share_of_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  AudioOutput::SetCurrent(nullptr);
}
BENCHMARK(BM_MixEightPlayersOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
