#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/synth/sequencer.h"
#include "audio/synth/song_renderer.h"
#include "audio/synth/song_script.h"

namespace bb::synth {
namespace {

Song Parse(const std::string& text) {
  SongParse parse = SongScript::Parse(text, "test.song");
  EXPECT_TRUE(parse.errors.empty()) << (parse.errors.empty() ? "" : parse.errors.front());
  return parse.song.value_or(Song{});
}

std::string KickSong(const std::string& bpm, int bars) {
  return "bpm " + bpm + "\nlength " + std::to_string(bars * 4) +
         " beats\ninstrument kick kick\npattern four kick x... x... x... x...\n"
         "section all beat 0 bars " + std::to_string(bars) + " four\n";
}

std::int64_t Expected(int beat, double bpm) { return std::llround(beat * 60.0 / bpm * 44100.0); }

// The grid must be exact for every beat of a long song, not drift by a
// rounding per beat: 400 beats at tempos whose beats are fractional samples.
TEST(Sequencer, EveryBeatLandsOnItsExactSample) {
  for (const char* bpm : {"92", "124", "138", "156", "92.5", "133.333"}) {
    const Song song = Parse(KickSong(bpm, 100));
    const auto events = Sequencer::Schedule(song);
    ASSERT_EQ(events.size(), 400u) << bpm;
    for (int beat = 0; beat < 400; ++beat)
      ASSERT_EQ(events[static_cast<std::size_t>(beat)].start, Expected(beat, std::stod(bpm))) << bpm << " beat " << beat;
    EXPECT_EQ(song.LengthSamples(), Expected(400, std::stod(bpm))) << bpm;
  }
}

// In the rendered, mastered audio each kick starts on its sample: the kick
// begins at full level, so the largest sample-to-sample jump near a beat is
// the onset itself.
TEST(Sequencer, RenderedKickOnsetsSitOnTheGrid) {
  for (const char* bpm : {"92", "156"}) {
    const Song song = Parse(KickSong(bpm, 8));
    const PcmBuffer pcm = SongRenderer::Render(song);
    ASSERT_EQ(static_cast<std::int64_t>(pcm.FrameCount()), song.LengthSamples());
    for (int beat : {1, 2, 3, 4, 5, 28, 29, 30, 31}) {
      const std::int64_t expected = Expected(beat, std::stod(bpm));
      std::int64_t best = -1;
      float bestJump = 0.0f;
      for (std::int64_t f = expected - 300; f <= expected + 300; ++f) {
        const float jump = std::fabs(pcm.samples[static_cast<std::size_t>(2 * f)] - pcm.samples[static_cast<std::size_t>(2 * f - 2)]);
        if (jump > bestJump) {
          bestJump = jump;
          best = f;
        }
      }
      EXPECT_EQ(best, expected) << bpm << " bpm, beat " << beat;
    }
  }
}

TEST(Sequencer, DegreesFollowTheChordOrTheKey) {
  const Song song = Parse(
      "bpm 120\nkey A minor\nlength 8 beats\ninstrument bass bass octave=2\ninstrument pad pad octave=4\n"
      "chords prog Am G7\n"
      "pattern deg bass 1358 7982 .... ....\n"
      "pattern tune bass rel=key octave=1 1234 5678 .... ....\n"
      "pattern chord pad c--- ---- ---- ----\n"
      "section s beat 0 bars 2 chords=prog deg tune chord\n");
  const auto events = Sequencer::Schedule(song);
  std::vector<int> deg, tune, chords;
  for (const NoteEvent& e : events) {
    const std::string& name = song.patterns[static_cast<std::size_t>(e.pattern)].name;
    if (name == "deg" && e.start < 44100) deg.push_back(e.midi[0]);
    if (name == "tune" && e.start < 44100) tune.push_back(e.midi[0]);
    if (name == "chord") chords.push_back(static_cast<int>(e.midi.size()) * 1000 + e.midi[0]);
  }
  // Over Am (A2 = 45): root, third C, fifth E, octave; then the seventh G
  // from the scale (a triad has none), ninth B, octave, second B.
  EXPECT_EQ(deg, (std::vector<int>{45, 48, 52, 57, 55, 59, 57, 47}));
  // The key's own scale from A3 (57), an octave up by the pattern.
  EXPECT_EQ(tune, (std::vector<int>{57, 59, 60, 62, 64, 65, 67, 69}));
  // Am as three notes from A4, then G7 as four from G4 (67).
  EXPECT_EQ(chords, (std::vector<int>{3069, 4067}));
  for (const NoteEvent& e : events) {
    if (song.patterns[static_cast<std::size_t>(e.pattern)].name == "chord") {
      EXPECT_EQ(e.gate, 88200);  // held all bar
    }
  }
}

TEST(Sequencer, HoldsStartBarsAndSinglePasses) {
  const Song song = Parse(
      "bpm 120\nlength 16 beats\ninstrument rise riser\ninstrument hat hat\n"
      "pattern up rise steps=1 once=yes x-\n"
      "pattern tick hat steps=4 o.g.\n"
      "section s beat 0 bars 4 up@2 tick@3\n");
  const auto events = Sequencer::Schedule(song);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].start, 2 * 88200);  // starts at bar 2, plays once
  EXPECT_EQ(events[0].gate, 2 * 88200);   // held over two bars
  EXPECT_EQ(events[1].start, 3 * 88200);
  EXPECT_FLOAT_EQ(events[1].velocity, 0.65f);
  EXPECT_EQ(events[2].start, 3 * 88200 + 44100);
  EXPECT_FLOAT_EQ(events[2].velocity, 0.35f);
}

}  // namespace
}  // namespace bb::synth
