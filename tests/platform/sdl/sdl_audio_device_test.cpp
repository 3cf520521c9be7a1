/*
 * Runs the SDL audio device against drivers chosen through environment variables, so no sound
 * hardware is needed. One test records the mixed output to a file and compares single samples with
 * values worked out by hand; the other checks that play positions move on with a dummy driver and,
 * when no device opens, with frame time. The variables have to be set before the device is opened,
 * as SDL reads them when it starts its audio.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/audio_source.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_audio_device.h"
#include "support/temp_folder.h"

namespace bb::platform {
namespace {

// Calls value(frame, channel) for each sample and stores the channels interleaved, so frame 3 of a
// stereo clip fills places 6 and 7.
std::shared_ptr<AudioClip> Filled(int frames, int channels, int rate, auto value) {
  auto clip = AudioClip::Create("test", frames, channels, rate);
  std::vector<float> data(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) data[static_cast<size_t>(f * channels + c)] = value(f, c);
  clip->SetData(data, 0);
  return clip;
}

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // Keeps the name as a pointer, so it must outlive the object, as the literals used here do. The
  // old value is copied, since setenv may replace the text getenv pointed to.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_.empty()) unsetenv(name_);
    else setenv(name_, old_.c_str(), 1);
  }

 private:
  const char* name_;
  std::string old_;
};

// Returns after ten seconds even when the count was not reached; the callers' own checks then fail
// instead of the test hanging.
void WaitForBuffers(const SdlAudioDevice& device, std::uint64_t count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (device.buffersRendered() < count && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(SdlAudioDeviceTest, MixesTwoPlayersIntoTheDiskDriversCapture) {
  test::TempFolder folder("sdl-audio");
  const auto capture = folder / "out.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", capture.string());
  Engine engine{std::make_unique<HeadlessBackend>()};
  {
    SdlAudioDevice device;
    ASSERT_TRUE(device.Open());
    auto* a = engine.CreateObject("a")->AddComponent<AudioSource>();
    auto* b = engine.CreateObject("b")->AddComponent<AudioSource>();
    a->SetClip(Filled(44100, 1, 44100, [](int, int) { return 0.25f; }));
    // A stereo ramp at 22.05 kHz and pitch 0.5: a quarter of a step per output frame.
    b->SetClip(Filled(44100, 2, 22050, [](int f, int c) { return (c == 0 ? 0.5f : -0.5f) * f / 44100.0f; }));
    b->SetPitch(0.5f);
    device.SetPaused(true);  // both start in the same buffer
    a->Play();
    b->Play();
    const auto before = device.buffersRendered();
    device.SetPaused(false);
    WaitForBuffers(device, before + 4);
    device.SetPaused(true);  // both positions from the same buffer
    engine.Step();
    // Four buffers of 1024 frames have passed at the least.
    EXPECT_GE(a->timeSamples(), 4 * 1024);
    // The second player moves 22050 / 44100 * 0.5 = 0.25 clip frames per output frame; the margin
    // of 1 covers its position being a whole number.
    EXPECT_NEAR(b->timeSamples(), a->timeSamples() / 4.0, 1.0);
    // Closes the device before the capture is read, so that its output is finished.
    device.Close();
  }
  std::ifstream in(capture, std::ios::binary);
  std::vector<float> all;
  float value;
  while (in.read(reinterpret_cast<char*>(&value), sizeof value)) all.push_back(value);
  // Leading silence while the device was paused before the players started.
  size_t first = 0;
  while (first < all.size() && all[first] == 0.0f) ++first;
  ASSERT_GE(all.size(), first + 2 * 4096);
  // Samples come in left and right pairs, and the sound has to begin on a left one for the
  // indexing below to hold.
  ASSERT_EQ(first % 2, 0u);
  for (size_t n : {0u, 1u, 1000u, 4095u}) {
    // Output frame 4095 lies at clip position 1023.75, so the ramp is 0.5 * 1023.75 / 44100 =
    // 0.0116: added on the left, subtracted on the right. Frames 1 and 4095 fall between clip
    // frames and so also test the interpolation.
    const float ramp = 0.5f * (0.25f * static_cast<float>(n)) / 44100.0f;
    EXPECT_NEAR(all[first + 2 * n], 0.25f + ramp, 1e-6) << n;
    EXPECT_NEAR(all[first + 2 * n + 1], 0.25f - ramp, 1e-6) << n;
  }
}

TEST(SdlAudioDeviceTest, PositionsAdvanceOnTheDummyDriverAndWithoutAnyDevice) {
  Engine engine{std::make_unique<HeadlessBackend>(1.0 / 30.0)};
  auto* player = engine.CreateObject("music")->AddComponent<AudioSource>();
  // Ten seconds long, so the player is still inside the clip at the last check.
  player->SetClip(AudioClip::Create("song", 441000, 2, 44100));
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SdlAudioDevice device;
    ASSERT_TRUE(device.Open());
    player->Play();
    engine.Step();
    WaitForBuffers(device, device.buffersRendered() + 3);
    EXPECT_GT(player->timeSamples(), 0);
  }
  // With no device at all players go on with frame time.
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  SdlAudioDevice missing;
  EXPECT_FALSE(missing.Open());
  engine.Step();  // leaves the closed device
  const int at = player->timeSamples();
  engine.StepFrames(3);
  // One frame of 1/30 s at 44100 Hz is 1470 samples.
  EXPECT_EQ(player->timeSamples(), at + 3 * 1470);
  EXPECT_TRUE(player->isPlaying());
}

}  // namespace
}  // namespace bb::platform
