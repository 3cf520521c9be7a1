#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/audio_low_pass_filter.h"
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace bb::platform {
namespace {

std::shared_ptr<AudioClip> Filled(int frames, int channels, int rate, auto value) {
  auto clip = AudioClip::Create("test", frames, channels, rate);
  std::vector<float> data(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) data[static_cast<size_t>(f * channels + c)] = value(f, c);
  clip->SetData(data, 0);
  return clip;
}

std::shared_ptr<AudioClip> Sine(double hz, int frames, int rate = 44100, float amplitude = 1.0f) {
  return Filled(frames, 1, rate, [=](int f, int) {
    return amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * f / rate));
  });
}

struct World {
  Engine engine{std::make_unique<HeadlessBackend>(1.0 / 30.0)};
  GameObject* object = engine.CreateObject("music");
  AudioSource* source = object->AddComponent<AudioSource>();

  AudioSource* AddPlayer(const char* name) { return engine.CreateObject(name)->AddComponent<AudioSource>(); }
};

// ---- clips

TEST(AudioClipTest, ReadsAndWritesInterleavedSamplesWrappingAtTheEnd) {
  auto clip = AudioClip::Create("song", 4, 2, 48000);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 48000);
  const std::vector<float> in{1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(clip->SetData(in, 3));  // frame 3, then frames 0 and 1
  std::vector<float> all(8);
  ASSERT_TRUE(clip->GetData(all, 0));
  EXPECT_EQ(all, (std::vector<float>{3, 4, 5, 6, 0, 0, 1, 2}));
  std::vector<float> out(4);
  EXPECT_FALSE(clip->GetData(out, -1));
  EXPECT_FALSE(AudioClip::Create("bad", 10, 0, 44100));
  EXPECT_FALSE(AudioClip::Create("bad", -1, 1, 44100));
}

// A song's block is kept when its clip goes and handed to the next song:
// cut down for a shorter one, grown for a longer one, never past the limit,
// and a silent clip made in it is silent whatever the last song left there.
TEST(AudioClipTest, TheLastSongsSamplesAreKeptForTheNext) {
  AudioClip::ReleaseSpareSamples();
  const auto songFrames = [](double seconds) { return static_cast<int>(seconds * 44100); };
  const auto fill = [](AudioClip& clip, float value) {
    for (float& v : clip.MutableSamples()) v = value;
  };
  const float* previous = [&] {
    auto clip = AudioClip::CreateForOverwrite("song", songFrames(60), 2, 44100);
    fill(*clip, 0.5f);
    const float* at = clip->Samples().data();
    clip->Destroy();
    return at;
  }();
  EXPECT_GE(AudioClip::SpareSampleBytes(), size_t(songFrames(60)) * 2 * sizeof(float));

  struct Next {
    double seconds;
    bool silent;
  };
  for (const Next next : {Next{30, true}, Next{90, true}, Next{20, false}}) {
    SCOPED_TRACE(next.seconds);
    const size_t kept = AudioClip::SpareSampleBytes();
    ASSERT_GT(kept, 0u);
    auto clip = next.silent ? AudioClip::Create("next", songFrames(next.seconds), 2, 44100)
                            : AudioClip::CreateForOverwrite("next", songFrames(next.seconds), 2, 44100);
    EXPECT_EQ(AudioClip::SpareSampleBytes(), 0u);
    const auto samples = clip->Samples();
    ASSERT_EQ(samples.size(), size_t(songFrames(next.seconds)) * 2);
    if (next.silent) {
      EXPECT_EQ(std::count(samples.begin(), samples.end(), 0.0f), std::ptrdiff_t(samples.size()));
    }
    if (kept >= samples.size() * sizeof(float)) {
      EXPECT_EQ(samples.data(), previous);  // the same pages, cut down
    }
    previous = samples.data();
    fill(*clip, 0.25f);  // every page of it is writable
    EXPECT_EQ(clip->Samples().back(), 0.25f);
    clip->Destroy();
    EXPECT_GE(AudioClip::SpareSampleBytes(), samples.size() * sizeof(float));
  }

  // A song past the limit is not kept, and the one kept before it is let go too:
  // only the newest song's memory is ever held.
  const int tooLong = static_cast<int>(AudioClip::kSpareSampleBytes / (2 * sizeof(float))) + 44100;
  auto longSong = AudioClip::CreateForOverwrite("long", tooLong, 2, 44100);
  ASSERT_TRUE(longSong);
  longSong->Destroy();
  EXPECT_EQ(AudioClip::SpareSampleBytes(), 0u);

  auto shortSong = AudioClip::CreateForOverwrite("short", songFrames(30), 2, 44100);
  shortSong->Destroy();
  EXPECT_TRUE(AudioClip::ReleaseSpareSamples());
  EXPECT_EQ(AudioClip::SpareSampleBytes(), 0u);
  EXPECT_FALSE(AudioClip::ReleaseSpareSamples());
}

// ---- headless playback

TEST(HeadlessAudioTest, PositionAdvancesWithFrameTimeTimesPitch) {
  struct Case {
    float pitch;
    int rate;
    int expected;  // after 30 frames of 1/30 s
  };
  for (const Case c : {Case{1.0f, 44100, 44100}, Case{0.5f, 44100, 22050}, Case{0.0f, 44100, 0},
                       Case{1.0f, 48000, 48000}, Case{1.5f, 22050, 33075}}) {
    World w;
    w.source->SetClip(AudioClip::Create("song", 10 * c.rate, 2, c.rate));
    w.source->SetPitch(c.pitch);
    w.source->Play();
    w.engine.StepFrames(30);
    EXPECT_EQ(w.source->timeSamples(), c.expected) << "pitch " << c.pitch << " rate " << c.rate;
    EXPECT_NEAR(w.source->time(), c.expected / static_cast<double>(c.rate), 1e-6);
    EXPECT_TRUE(w.source->isPlaying());
  }
}

TEST(HeadlessAudioTest, PauseHoldsAndUnPauseResumes) {
  World w;
  w.source->SetClip(AudioClip::Create("song", 441000, 1, 44100));
  w.source->Play();
  w.engine.StepFrames(10);
  w.source->Pause();
  EXPECT_FALSE(w.source->isPlaying());
  w.engine.StepFrames(10);
  EXPECT_EQ(w.source->timeSamples(), 14700);
  w.source->UnPause();
  EXPECT_TRUE(w.source->isPlaying());
  w.engine.StepFrames(10);
  EXPECT_EQ(w.source->timeSamples(), 29400);
  w.source->Stop();
  EXPECT_EQ(w.source->timeSamples(), 0);
  EXPECT_FALSE(w.source->isPlaying());

  // Disabling a player stops it; a disabled player does not start.
  w.source->Play();
  w.source->SetEnabled(false);
  EXPECT_FALSE(w.source->isPlaying());
  w.source->Play();
  w.engine.StepFrames(3);
  EXPECT_FALSE(w.source->isPlaying());
  EXPECT_EQ(w.source->timeSamples(), 0);
}

TEST(HeadlessAudioTest, LoopWrapsAndTheEndOfAClipStopsThePlayer) {
  for (const bool loop : {true, false}) {
    World w;
    w.source->SetClip(AudioClip::Create("song", 44100, 1, 44100));
    w.source->SetLoop(loop);
    w.source->Play();
    w.engine.StepFrames(45);  // 1.5 s of a 1 s clip
    EXPECT_EQ(w.source->isPlaying(), loop);
    EXPECT_EQ(w.source->timeSamples(), loop ? 22050 : 0);
  }
}

TEST(HeadlessAudioTest, SeekingMovesThePositionAtOnceAndPlayContinuesFromIt) {
  World w;
  w.source->SetClip(AudioClip::Create("song", 441000, 2, 44100));
  w.source->SetTimeSamples(10000);
  EXPECT_EQ(w.source->timeSamples(), 10000);
  w.source->Play();
  w.engine.Step();
  EXPECT_EQ(w.source->timeSamples(), 11470);
  w.source->SetTime(2.0f);
  EXPECT_EQ(w.source->timeSamples(), 88200);
  w.engine.Step();
  EXPECT_EQ(w.source->timeSamples(), 89670);
  w.source->SetTimeSamples(10'000'000);  // past the end: kept inside the clip
  EXPECT_EQ(w.source->timeSamples(), 440999);
}

TEST(HeadlessAudioTest, ADestroyedClipStopsThePlayerAndItsSamplesAreFreed) {
  World w;
  auto clip = AudioClip::Create("song", 44100, 1, 44100);
  std::weak_ptr<ClipData> samples = clip->data();
  w.source->SetClip(clip);
  w.source->Play();
  w.engine.Step();
  clip->Destroy();
  EXPECT_FALSE(w.source->isPlaying());
  EXPECT_EQ(w.source->clip(), nullptr);
  std::vector<float> out(8);
  EXPECT_FALSE(clip->GetData(out, 0));
  w.engine.Step();
  EXPECT_TRUE(samples.expired());
  w.source->Play();  // nothing to play
  EXPECT_FALSE(w.source->isPlaying());
}

// ---- mixer

TEST(AudioMixerTest, DecibelsMapToGain) {
  struct Case {
    float db, gain;
  };
  for (const Case c : {Case{-80, 0}, Case{-120, 0}, Case{0, 1}, Case{-6, 0.501187f}, Case{-20, 0.1f}, Case{5, 1.778279f}})
    EXPECT_NEAR(AudioMixer::DbToGain(c.db), c.gain, 1e-5) << c.db << " dB";
}

TEST(AudioMixerTest, ParametersDriveTheGroupsPlayersOutputTo) {
  AudioMixer mixer;
  AudioMixerGroup* music = mixer.AddGroup("Music", "Music");
  AudioMixerGroup* effects = mixer.AddGroup("Effects", "Hit1");
  EXPECT_EQ(mixer.AddGroup("Music"), music);
  EXPECT_TRUE(mixer.SetFloat("Music", -6));
  EXPECT_TRUE(mixer.SetFloat("Hit1", -80));
  EXPECT_FALSE(mixer.SetFloat("Nothing", 0));
  float db = 1;
  EXPECT_TRUE(mixer.GetFloat("Music", db));
  EXPECT_EQ(db, -6);
  EXPECT_NEAR(music->Gain(), 0.501187f, 1e-5);
  EXPECT_EQ(effects->Gain(), 0.0f);
  mixer.ClearFloat("Hit1");
  EXPECT_EQ(effects->Gain(), 1.0f);

  // Through a rendered mix: 0.5 at -6 dB comes out at about 0.25.
  AudioOutput output(44100);
  AudioOutput::SetCurrent(&output);
  {
    World w;
    w.source->SetClip(Filled(44100, 1, 44100, [](int, int) { return 0.5f; }));
    w.source->outputAudioMixerGroup = music;
    w.source->Play();
    std::vector<float> out(2 * 512, 0.0f);
    output.Render(out.data(), 512);
    EXPECT_NEAR(out[1000], 0.5f * 0.501187f, 1e-5);
    mixer.SetFloat("Music", -80);
    w.engine.Step();  // players pick up mixer changes at the start of a frame
    std::fill(out.begin(), out.end(), 0.0f);
    output.Render(out.data(), 512);  // ramps down over this buffer
    std::fill(out.begin(), out.end(), 0.0f);
    output.Render(out.data(), 512);
    EXPECT_EQ(out[1000], 0.0f);
  }
  AudioOutput::SetCurrent(nullptr);
}

// ---- rendered output

class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { AudioOutput::SetCurrent(&output); }
  void TearDown() override { AudioOutput::SetCurrent(nullptr); }

  std::vector<float> Render(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    for (int done = 0; done < frames; done += 1024)
      output.Render(out.data() + 2 * done, std::min(1024, frames - done));
    return out;
  }

  AudioOutput output{44100};
};

TEST_F(AudioOutputTest, PositionFollowsTheSamplesConsumedAndClipsAreResampled) {
  World w;
  w.source->SetClip(AudioClip::Create("song", 441000, 2, 22050));
  w.source->Play();
  w.engine.StepFrames(5);  // frames alone move nothing while an output plays the sources
  EXPECT_EQ(w.source->timeSamples(), 0);
  Render(4096);
  EXPECT_EQ(w.source->timeSamples(), 2048);
}

// When a clip frame is heard is known from the buffer that rendered it, also
// after the main thread missed many buffers (a long frame, a stall), as long
// as that buffer is among the last ones kept.
TEST_F(AudioOutputTest, TheHeardTimeOfAFrameComesFromTheBufferThatRenderedIt) {
  World w;
  w.source->SetClip(AudioClip::Create("song", 441000, 2, 44100));
  w.source->Play();
  w.engine.Step();
  output.SetLatency(0.03);
  std::vector<float> out(2048, 0.0f);
  // Forty buffers of 1024 frames, rendered 25 ms apart (the card's own pace).
  for (int i = 0; i < 40; ++i) output.Render(out.data(), 1024, 10.0 + 0.025 * i);
  struct Case {
    double frame;
    double heard;  // below 0: none
  };
  const Case cases[] = {
      {1024.0 * 39 + 512, 10.0 + 0.025 * 39 + 0.03 + 512 / 44100.0},  // the last buffer
      {1024.0 * 5, 10.0 + 0.025 * 5 + 0.03},                          // 35 buffers back
      {1024.0 * 40, -1},                                               // not rendered yet
  };
  for (const Case& c : cases) {
    const auto heard = w.source->HeardAt(c.frame);
    if (c.heard < 0) {
      EXPECT_FALSE(heard) << c.frame;
    } else {
      ASSERT_TRUE(heard) << c.frame;
      EXPECT_NEAR(*heard, c.heard, 1e-9) << c.frame;
    }
  }
  // Older than the kept buffers: no longer known.
  for (int i = 40; i < 40 + AudioVoice::kClockHistory; ++i) output.Render(out.data(), 1024, 10.0 + 0.025 * i);
  EXPECT_FALSE(w.source->HeardAt(1024.0 * 5));
}

TEST_F(AudioOutputTest, TwoPlayersSumWithTheirVolumeAndPitch) {
  World w;
  AudioSource* a = w.source;
  AudioSource* b = w.AddPlayer("second");
  a->SetClip(Filled(1000, 1, 44100, [](int, int) { return 0.2f; }));
  // A stereo ramp; at pitch 0.5 it climbs half a step per output frame.
  b->SetClip(Filled(1000, 2, 44100, [](int f, int c) { return (c == 0 ? 1.0f : -1.0f) * f / 1000.0f; }));
  b->SetPitch(0.5f);
  b->SetVolume(0.5f);
  a->Play();
  b->Play();
  const auto out = Render(1024);
  for (int n : {0, 1, 101, 999}) {
    const float ramp = 0.5f * (0.5f * n) / 1000.0f;
    EXPECT_NEAR(out[2 * n], 0.2f + ramp, 1e-6) << n;
    EXPECT_NEAR(out[2 * n + 1], 0.2f - ramp, 1e-6) << n;
  }
  // The 1000-frame clip ran out and stopped; the other is half way.
  w.engine.Step();
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(b->timeSamples(), 512);
}

double RmsDb(const std::vector<float>& out, int from) {
  double sum = 0;
  const size_t n = out.size() / 2;
  for (size_t i = static_cast<size_t>(from); i < n; ++i) sum += out[2 * i] * out[2 * i];
  return 10 * std::log10(sum / static_cast<double>(n - static_cast<size_t>(from)));
}

TEST_F(AudioOutputTest, LowPassGainMatchesTheButterworthDesign) {
  for (const float cutoff : {3000.0f, 19000.0f}) {
    for (const double hz : {1000.0, static_cast<double>(cutoff), 10000.0}) {
      World w;
      AudioSource* plain = w.source;
      auto* filteredObject = w.engine.CreateObject("filtered");
      auto* filter = filteredObject->AddComponent<AudioLowPassFilter>();
      AudioSource* filtered = filteredObject->AddComponent<AudioSource>();
      filter->cutoffFrequency = cutoff;
      auto clip = Sine(hz, 44100);
      plain->SetClip(clip);
      plain->Play();
      auto reference = Render(44100);
      plain->Stop();
      filtered->SetClip(clip);
      filtered->Play();
      auto out = Render(44100);
      const double measured = RmsDb(out, 4410) - RmsDb(reference, 4410);
      // The bilinear-transformed second-order Butterworth, pre-warped at the cutoff.
      const double ratio = std::tan(std::numbers::pi * hz / 44100) / std::tan(std::numbers::pi * cutoff / 44100);
      const double design = -10 * std::log10(1 + std::pow(ratio, 4));
      EXPECT_NEAR(measured, design, 0.25) << hz << " Hz through " << cutoff << " Hz";
    }
  }
}

TEST_F(AudioOutputTest, SpectrumPeaksAtThePlayedSine) {
  World w;
  const double bin = 93;
  w.source->SetClip(Sine(bin * 44100 / 2048, 44100));
  std::vector<float> spectrum(1024, 1.0f);
  w.source->GetSpectrumData(spectrum, 0, FFTWindow::Hanning);
  EXPECT_EQ(*std::max_element(spectrum.begin(), spectrum.end()), 0.0f);  // not playing
  w.source->Play();
  Render(4096);
  w.source->GetSpectrumData(spectrum, 0, FFTWindow::Hanning);
  const auto peak = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
  EXPECT_EQ(peak, 93);
  EXPECT_NEAR(spectrum[93], 0.25f, 0.005f);  // half the amplitude x the window's mean
  EXPECT_LT(spectrum[200], 0.001f);
}

TEST_F(AudioOutputTest, DestroyingAClipWhileItIsMixedNeverFreesWhatTheMixMayRead) {
  World w;
  auto clip = Sine(440, 44100);
  std::weak_ptr<ClipData> samples = clip->data();
  w.source->SetClip(clip);
  w.source->Play();
  EXPECT_NE(Render(1024)[100], 0.0f);
  clip->Destroy();
  // Until the player's next frame the mix still sees the samples, marked destroyed.
  EXPECT_FALSE(samples.expired());
  EXPECT_EQ(Render(1024)[100], 0.0f);
  w.engine.Step();
  EXPECT_TRUE(samples.expired());
  EXPECT_EQ(w.source->clip(), nullptr);
}

}  // namespace
}  // namespace bb::platform

namespace bb::platform {
namespace {

// The largest second difference of the left channel: a crude high-pass in
// which a click stands out from a smooth tone.
float LargestBend(const std::vector<float>& out, size_t from, size_t to) {
  float bend = 0;
  for (size_t i = from + 2; i < to; ++i)
    bend = std::max(bend, std::abs(out[2 * i] - 2 * out[2 * (i - 1)] + out[2 * (i - 2)]));
  return bend;
}

TEST_F(AudioOutputTest, SweepingTheCutoffDoesNotClick) {
  // The tutorial's sweep, taken in one jump: a 2.5 kHz tone goes from 19 kHz to 3 kHz at once.
  World w;
  auto* filter = w.object->AddComponent<AudioLowPassFilter>();
  filter->cutoffFrequency = 19000;
  w.source->SetClip(Sine(2500, 44100, 44100, 0.5f));
  w.source->Play();
  auto before = Render(4096);
  filter->cutoffFrequency = 3000;
  w.engine.Step();
  auto after = Render(4096);
  const float steadyBefore = LargestBend(before, 2048, 4096);
  const float steadyAfter = LargestBend(after, 2048, 4096);
  EXPECT_LE(LargestBend(after, 0, 2048), std::max(steadyBefore, steadyAfter) * 1.05f);
}

}  // namespace
}  // namespace bb::platform
