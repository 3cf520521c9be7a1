#pragma once
// Keys, chords and the mapping of a pattern's scale degrees to MIDI notes.

#include <optional>
#include <string>
#include <vector>

namespace bb::synth {

struct MusicKey {
  int tonic = 9;                                  // pitch class, C = 0
  std::vector<int> scale{0, 2, 3, 5, 7, 8, 10};   // semitones above the tonic
};

struct Chord {
  std::string name;
  int root = 9;
  std::vector<int> intervals{0, 3, 7};  // semitones above the root, ascending
};

class MusicTheory {
 public:
  // "C", "F#", "Bb" -> pitch class; none when not a note name.
  static std::optional<int> PitchClass(const std::string& name);
  // "A3", "C#5" -> MIDI note (C4 = 60).
  static std::optional<int> NoteNumber(const std::string& name);
  // Tonic and mode: major, minor, dorian, phrygian, lydian, mixolydian, harmonic.
  static std::optional<MusicKey> Key(const std::string& tonic, const std::string& mode);
  // "Am", "F", "C7", "Dm7", "Gmaj7", "Esus4", "Bdim", "Dsus2", "E5".
  static std::optional<Chord> ParseChord(const std::string& name);
  // Degree (1 = root) over a chord: 1, 3, 5 and 7 are the chord's own tones,
  // the others steps of the key's scale above the chord root; 8 and 9 an
  // octave above 1 and 2. `rootMidi` is the chord root's MIDI note.
  static int ChordDegree(const MusicKey& key, const Chord& chord, int rootMidi, int degree);
  // Degree of the key's scale (1 = tonic at `tonicMidi`), 8 and 9 an octave up.
  static int KeyDegree(const MusicKey& key, int tonicMidi, int degree);
  // The MIDI note of pitch class `pc` in the given MIDI octave (C4 = 60).
  static int InOctave(int pc, int octave) { return 12 * (octave + 1) + ((pc % 12) + 12) % 12; }
};

}  // namespace bb::synth
