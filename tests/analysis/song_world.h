#pragma once
// A headless engine with one object carrying a music player and a song analyser,
// and synthetic songs: clicks at a known tempo over quiet noise.

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/song_analyzer.h"
#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace bb::analysis::test {

constexpr int kRate = 44100;
constexpr int kFrame = SongAnalyzer::samplesPerFrame;

// Noise bursts of 400 samples every 60 / bpm seconds; a louder second half when `louder`.
inline std::shared_ptr<platform::AudioClip> Clicks(const std::string& name, double seconds, int channels,
                                                   double bpm = 120, bool louder = false) {
  const int frames = static_cast<int>(seconds * kRate);
  auto clip = platform::AudioClip::Create(name, frames, channels, kRate);
  auto samples = clip->MutableSamples();
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  const double period = 60.0 / bpm * kRate;
  for (int f = 0; f < frames; ++f) {
    const double phase = std::fmod(f, period);
    const float gain = (louder && f > frames / 2) ? 4.0f : 1.0f;
    const float level = phase < 400 ? 0.6f : 0.01f;
    for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(f) * channels + c] = gain * level * noise(rng);
  }
  return clip;
}

inline std::shared_ptr<platform::AudioClip> Silence(const std::string& name, int samples, int channels = 2) {
  return platform::AudioClip::Create(name, samples, channels, kRate);
}

struct SongWorld {
  platform::Engine engine{std::make_unique<platform::HeadlessBackend>(1.0 / 30.0)};
  platform::GameObject* object = engine.CreateObject("Music");
  platform::AudioSource* player = object->AddComponent<platform::AudioSource>();
  SongAnalyzer* analyzer = object->AddComponent<SongAnalyzer>();
  int loaded = 0;
  int ended = 0;

  explicit SongWorld(bool wholeSong = true) {
    analyzer->SetAnalyzeWholeSong(wholeSong);
    analyzer->SongLoaded.Add([this] { ++loaded; });
    analyzer->SongEnded.Add([this] { ++ended; });
  }

  // Steps frames until the song is ready; a worker is given up to 60 seconds of real time.
  bool StepUntilReady() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!analyzer->songReady() && std::chrono::steady_clock::now() < until) {
      engine.Step();
      if (!analyzer->songReady()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return analyzer->songReady();
  }
  void Load(std::shared_ptr<platform::AudioClip> clip) {
    analyzer->NewSong(std::move(clip));
    StepUntilReady();
  }
};

}  // namespace bb::analysis::test
