#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "audio/synth/master_bus.h"
#include "audio/synth/song_renderer.h"
#include "audio/synth/song_script.h"
#include "audio/synth/wav_file.h"

namespace bb::synth {
namespace {

// Two bars with every kind of instrument the scripts can name.
const char* kEverything = R"(bpm 128
seed 42
key D minor
length 8 beats
instrument kick kick
instrument snare snare
instrument clap clap
instrument hat hat
instrument ohat openhat
instrument crash crash
instrument tom tom
instrument bass bass
instrument pad pad
instrument lead lead
instrument pluck pluck
instrument stab stab
instrument rise riser
instrument boom impact
instrument swish whoosh
instrument tick click
instrument own tone
layer wave=triangle attack=0.01 decay=0.2 sustain=0.5 release=0.1 vibrato=20
chords c Dm Bb
pattern p1 kick x... o... x... g...
pattern p2 snare .... x... .... x..g
pattern p3 clap .... x... .... x...
pattern p4 hat xxxx xxxx xxxx xxxx
pattern p5 ohat ..x. ..x. ..x. ..x.
pattern p6 crash steps=1 x
pattern p7 tom .... .... x.o. 9.3.
pattern p8 bass 1.5. 8.3. 1-5- 7.9.
pattern p9 pad c--- ---- ---- ----
pattern p10 lead rel=key 1-3- 5--- 8-7- 5---
pattern p11 pluck 1358 8531 1358 8531
pattern p12 stab ..c. ..c. ..c. ..c.
pattern p13 rise steps=2 x-
pattern p14 boom steps=1 x
pattern p15 swish steps=4 ...x
pattern p16 tick x... x... x... x...
pattern p17 own rel=key 5--- 3--- 1--- ----
section s beat 0 bars 2 chords=c p1 p2 p3 p4 p5 p6 p7 p8 p9 p10 p11 p12 p13 p14 p15 p16 p17
)";

std::uint64_t Fnv(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ULL;
  return h;
}

TEST(SongRenderer, SameScriptGivesTheSameBytes) {
  const SongParse parse = SongScript::Parse(kEverything, "everything.song");
  ASSERT_TRUE(parse.song) << parse.errors.front();
  const auto first = WavFile::Encode16(SongRenderer::Render(*parse.song));
  const auto second = WavFile::Encode16(SongRenderer::Render(*parse.song));
  ASSERT_EQ(first.size(), 44u + 4u * static_cast<std::size_t>(parse.song->LengthSamples()));
  EXPECT_TRUE(first == second);
  // The render uses no platform maths beyond exactly rounded operations, so
  // the bytes are the same on every machine and build type. When the synth's
  // sound is changed on purpose, this value changes with it.
  EXPECT_EQ(Fnv(first), 0xdf9b435fd9de68eeull) << std::hex << Fnv(first);
}

TEST(SongRenderer, SeedChangesTheNoiseButNotTheGrid) {
  SongParse a = SongScript::Parse(kEverything, "a.song");
  ASSERT_TRUE(a.song);
  Song other = *a.song;
  other.seed = 43;
  const PcmBuffer one = SongRenderer::Render(*a.song);
  const PcmBuffer two = SongRenderer::Render(other);
  ASSERT_EQ(one.samples.size(), two.samples.size());
  EXPECT_NE(one.samples, two.samples);
}

TEST(SongRenderer, MasteredOutputStaysBelowTheCeilingWithoutOffset) {
  const SongParse parse = SongScript::Parse(kEverything, "everything.song");
  ASSERT_TRUE(parse.song);
  const PcmBuffer pcm = SongRenderer::Render(*parse.song);
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.rate, 44100);
  double sum = 0.0;
  float peak = 0.0f;
  for (float s : pcm.samples) {
    peak = std::max(peak, std::fabs(s));
    sum += s;
  }
  EXPECT_LE(peak, 0.96606f);  // -0.3 dBFS
  EXPECT_GT(peak, 0.5f);
  EXPECT_LT(std::fabs(sum / static_cast<double>(pcm.samples.size())), 1e-3);
}

// A loop's last note rings on into the start of the clip, so the clip can be
// repeated without a cut; without `loop` the start stays silent.
TEST(SongRenderer, LoopWrapsTailsToTheStart) {
  const std::string body =
      "bpm 120\nlength 4 beats\ninstrument pad pad\nchords c C\npattern late pad .... .... .... ...c\n"
      "section s beat 0 bars 1 chords=c late\n";
  const SongParse plain = SongScript::Parse(body, "plain.song");
  const SongParse loop = SongScript::Parse("loop\n" + body, "loop.song");
  ASSERT_TRUE(plain.song && loop.song);
  RenderOptions dry;
  dry.master = false;
  const PcmBuffer p = SongRenderer::Render(*plain.song, dry);
  const PcmBuffer l = SongRenderer::Render(*loop.song, dry);
  ASSERT_EQ(p.samples.size(), l.samples.size());
  float plainStart = 0.0f, loopStart = 0.0f;
  for (std::size_t i = 0; i < 4410; ++i) {
    plainStart = std::max(plainStart, std::fabs(p.samples[i]));
    loopStart = std::max(loopStart, std::fabs(l.samples[i]));
  }
  EXPECT_EQ(plainStart, 0.0f);
  EXPECT_GT(loopStart, 0.01f);
}

// The limiter catches a peak far above the ceiling without touching the music
// away from it, and reaches full reduction before the peak, not after.
TEST(MasterBus, LimiterHoldsTheCeilingAndLeavesTheRestAlone) {
  std::vector<float> stereo(2 * 44100);
  for (std::size_t f = 0; f < 44100; ++f) {
    const float s = 0.5f * std::sin(static_cast<float>(f) * 0.05f);
    stereo[2 * f] = s;
    stereo[2 * f + 1] = -s;
  }
  const std::size_t spike = 22050;
  stereo[2 * spike] = 4.0f;
  stereo[2 * spike + 1] = -3.0f;
  const std::vector<float> before = stereo;
  const auto [lowest, share] = MasterBus::Limit(stereo, 0.9);
  EXPECT_NEAR(lowest, 0.9 / 4.0, 1e-6);
  EXPECT_GT(share, 0.0);
  for (float s : stereo) ASSERT_LE(std::fabs(s), 0.9f);
  EXPECT_NEAR(stereo[2 * spike], 0.9f, 1e-6f);
  // Untouched more than the look-ahead before the spike and once the gain has
  // recovered well after it.
  for (std::size_t f = 0; f < spike - 200; ++f) ASSERT_EQ(stereo[2 * f], before[2 * f]) << f;
  for (std::size_t f = spike + 30000; f < 44100; ++f) ASSERT_NEAR(stereo[2 * f], before[2 * f], 1e-3f) << f;
}

TEST(WavFile, HeaderAndSamplesAreLittleEndianPcm16) {
  PcmBuffer pcm;
  pcm.samples = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -0.25f};
  const auto bytes = WavFile::Encode16(pcm);
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  const auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | (u16(at + 2) << 16)); };
  EXPECT_EQ(u32(4), 36u + 12u);
  EXPECT_EQ(u16(20), 1);       // PCM
  EXPECT_EQ(u16(22), 2);       // channels
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(28), 44100u * 4u);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(u32(40), 12u);
  const std::vector<std::int16_t> expected = {0, 32767, -32767, 16384, 32767, -8192};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(static_cast<std::int16_t>(u16(44 + 2 * i)), expected[i]) << i;
}

}  // namespace
}  // namespace bb::synth
