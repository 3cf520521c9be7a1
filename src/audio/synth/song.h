#pragma once
// A parsed song script: tempo, key, instruments, chord progressions, patterns
// and the sections that place them, with every section's beat range.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/synth/music_theory.h"
#include "audio/synth/voice_layer.h"

namespace bb::synth {

struct ChordProgression {
  std::string name;
  std::vector<Chord> bars;  // one chord per bar, repeated through a section
};

struct Pattern {
  std::string name;
  int instrument = 0;        // index into Song::instruments
  int stepsPerBar = 16;
  bool keyRelative = false;  // degrees of the key instead of the chord
  int octaveShift = 0;
  float gain = 1.0f;
  bool once = false;         // plays one pass instead of repeating
  std::string steps;         // one character per step, spaces removed
};

struct PatternUse {
  int pattern = 0;  // index into Song::patterns
  int fromBar = 0;  // first bar of the section it plays in
};

struct SongSection {
  std::string name;
  int startBeat = 0;
  int bars = 0;
  int progression = -1;  // index into Song::progressions, -1 for none
  std::vector<PatternUse> uses;
};

struct Song {
  std::string file;
  std::string title;
  std::int64_t bpmMilli = 120000;  // tempo in thousandths of a beat per minute
  int beatsPerBar = 4;
  int lengthBeats = 0;
  std::uint64_t seed = 1;
  bool loop = false;  // tails wrap to the start so the clip repeats seamlessly
  MusicKey key;
  std::vector<Instrument> instruments;
  std::vector<ChordProgression> progressions;
  std::vector<Pattern> patterns;
  std::vector<SongSection> sections;

  double Bpm() const { return static_cast<double>(bpmMilli) / 1000.0; }
  // The sample frame of beat num / den, rounded to the nearest (halves up):
  // exact integer arithmetic, so the grid never drifts.
  std::int64_t SampleAt(std::int64_t num, std::int64_t den) const {
    const std::int64_t n = num * 60 * 44100 * 1000;
    const std::int64_t d = den * bpmMilli;
    return (2 * n + d) / (2 * d);
  }
  std::int64_t LengthSamples() const { return SampleAt(lengthBeats, 1); }
  double Seconds() const { return static_cast<double>(LengthSamples()) / 44100.0; }
};

}  // namespace bb::synth
