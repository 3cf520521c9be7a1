/*
 * Turns note, key and chord names into numbers and places scale degrees on MIDI notes. The name
 * parsers share PitchClass for the letter and accidental and return nullopt on anything they can't
 * read, so a half-parsed key or chord never gets out. The degree functions do no checking: they
 * take parsed values plus a root or tonic already placed in an octave, and add semitones from the
 * chord's own tones or from the scale.
 */
#include "audio/synth/music_theory.h"

#include <cctype>
#include <map>

namespace bb::synth {

std::optional<int> MusicTheory::PitchClass(const std::string& name) {
  static const int kNatural[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name.size() > 2) return std::nullopt;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int pc = kNatural[letter - 'A'];
  if (name.size() == 2) {
    if (name[1] == '#') ++pc;
    else if (name[1] == 'b') --pc;
    else return std::nullopt;
  }
  // Folds both ends of the octave: Cb gives -1 and becomes 11, B# gives 12 and becomes 0.
  return (pc + 12) % 12;
}

std::optional<int> MusicTheory::NoteNumber(const std::string& name) {
  std::size_t split = 1;
  if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) split = 2;
  // One or two characters must remain for the octave, so a bare "C#" fails here.
  if (name.size() <= split || name.size() > split + 2) return std::nullopt;
  const auto pc = PitchClass(name.substr(0, split));
  if (!pc) return std::nullopt;
  int octave = 0;
  for (std::size_t i = split; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
    octave = octave * 10 + (name[i] - '0');
  }
  // Two digits can reach 99; the cap makes B8 = 119 the highest result, inside MIDI's 0 to 127.
  if (octave > 8) return std::nullopt;
  return InOctave(*pc, octave);
}

std::optional<MusicKey> MusicTheory::Key(const std::string& tonic, const std::string& mode) {
  static const std::map<std::string, std::vector<int>> kModes = {
      {"major", {0, 2, 4, 5, 7, 9, 11}},      {"minor", {0, 2, 3, 5, 7, 8, 10}},
      {"dorian", {0, 2, 3, 5, 7, 9, 10}},     {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
      {"lydian", {0, 2, 4, 6, 7, 9, 11}},     {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
      {"harmonic", {0, 2, 3, 5, 7, 8, 11}},
  };
  const auto pc = PitchClass(tonic);
  const auto it = kModes.find(mode);
  if (!pc || it == kModes.end()) return std::nullopt;
  return MusicKey{*pc, it->second};
}

std::optional<Chord> MusicTheory::ParseChord(const std::string& name) {
  static const std::map<std::string, std::vector<int>> kQualities = {
      {"", {0, 4, 7}},        {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},  {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}},     {"sus4", {0, 5, 7}},   {"dim", {0, 3, 6}},
      {"5", {0, 7}},          {"add9", {0, 4, 7, 14}},  {"madd9", {0, 3, 7, 14}},
  };
  std::size_t split = 1;
  if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) split = 2;
  if (name.size() < split) return std::nullopt;
  const auto pc = PitchClass(name.substr(0, split));
  // The rest of the name must match a key in full; with nothing left, as in "F", the empty key
  // gives the major triad.
  const auto quality = kQualities.find(name.substr(split));
  if (!pc || quality == kQualities.end()) return std::nullopt;
  return Chord{name, *pc, quality->second};
}

namespace {

// Semitones of scale step `steps` above scale index `from`.
int ScaleSpan(const MusicKey& key, int from, int steps) {
  const int n = static_cast<int>(key.scale.size());
  const int to = from + steps;
  // Past the last scale tone the index wraps and an octave is added. In A minor, five steps above
  // F (index 5) reach 10: 5 + 12 - 8 = 9 semitones, a D. `from + steps` must not be negative.
  return key.scale[to % n] + 12 * (to / n) - key.scale[from];
}

// Index in the key's scale of the pitch class, or of the nearest one below it.
int ScaleIndex(const MusicKey& key, int pc) {
  // C++ keeps the sign in %, so C in A minor gives -9, then 3, which is index 2.
  const int rel = ((pc - key.tonic) % 12 + 12) % 12;
  int best = 0;
  for (int i = 0; i < static_cast<int>(key.scale.size()); ++i)
    if (key.scale[i] <= rel) best = i;
  return best;
}

}  // namespace

int MusicTheory::ChordDegree(const MusicKey& key, const Chord& chord, int rootMidi, int degree) {
  const int octaveUp = degree >= 8 ? 12 : 0;
  const int d = degree >= 8 ? degree - 7 : degree;
  // Chord tones by their usual degree; a triad's missing seventh and any
  // other degree come from the scale above the chord root.
  const auto tone = [&](int index) -> std::optional<int> {
    if (index < static_cast<int>(chord.intervals.size())) return chord.intervals[index];
    return std::nullopt;
  };
  std::optional<int> interval;
  if (d == 1) interval = 0;
  // A sus chord answers with its second or fourth; "5" has no third and falls through to the
  // scale.
  if (d == 3 && chord.intervals.size() >= 3) interval = tone(1);
  if (d == 5) {
    for (int i : chord.intervals)
      if (i == 6 || i == 7 || i == 8) interval = i;
  }
  // The fourth tone of add9 is 14, a ninth, so the limit of 12 sends its seventh to the scale.
  if (d == 7 && chord.intervals.size() >= 4 && chord.intervals[3] < 12) interval = tone(3);
  if (!interval) interval = ScaleSpan(key, ScaleIndex(key, chord.root), d - 1);
  return rootMidi + *interval + octaveUp;
}

int MusicTheory::KeyDegree(const MusicKey& key, int tonicMidi, int degree) {
  return tonicMidi + ScaleSpan(key, 0, degree - 1);
}

}  // namespace bb::synth
