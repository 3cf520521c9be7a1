/*
 * Checks the tempo and level measures on signals whose right answers are known beforehand: a
 * steady kick, plain noise and a constant level with one peak.
 */
#include <gtest/gtest.h>

#include "audio/synth/audio_measure.h"
#include "audio/synth/noise_source.h"
#include "audio/synth/song_renderer.h"
#include "audio/synth/song_script.h"

namespace bb::synth {
namespace {

// The tempo measures must tell a beat from no beat, or the checks of the
// shipped songs would prove nothing.
TEST(AudioMeasure, FindsAKickTempoAndNotOneInNoise) {
  const SongParse parse = SongScript::Parse(
      "bpm 128\nlength 96 beats\ninstrument kick kick\npattern four kick x... x... x... x...\n"
      "section s beat 0 bars 24 four\n",
      "kick.song");
  ASSERT_TRUE(parse.song);
  const PcmBuffer kicks = SongRenderer::Render(*parse.song);
  const PulseEstimate whole = AudioMeasure::Pulse(kicks);
  const PulseEstimate windows = AudioMeasure::WindowedPulse(kicks);
  EXPECT_NEAR(whole.bpm, 128.0, 2.0);
  EXPECT_NEAR(windows.bpm, 128.0, 2.0);
  EXPECT_GT(windows.strength, 0.9);

  // As long as the kick render, so both signals are judged over the same stretch; the fixed seed
  // makes the noise repeatable.
  PcmBuffer noise;
  noise.samples.resize(kicks.samples.size());
  NoiseSource source(7);
  for (float& s : noise.samples) s = 0.3f * source.Next();
  EXPECT_LT(AudioMeasure::WindowedPulse(noise).strength, 0.5);
  EXPECT_LT(AudioMeasure::Pulse(noise).strength, 0.1);
}

TEST(AudioMeasure, LevelsOfAKnownSignal) {
  PcmBuffer pcm;
  pcm.samples.assign(2 * 44100, 0.25f);
  // The peak goes by magnitude: 0.5 is -6.02 dB, while the RMS stays at 0.25, or -12.04 dB. One
  // sample among 88200 moves the mean by under 0.00001.
  pcm.samples[10] = -0.5f;
  const AudioLevels levels = AudioMeasure::Levels(pcm);
  EXPECT_NEAR(levels.peakDb, -6.02, 0.01);
  EXPECT_NEAR(levels.rmsDb, -12.04, 0.01);
  EXPECT_NEAR(levels.dcOffset, 0.25, 1e-4);
}

}  // namespace
}  // namespace bb::synth
