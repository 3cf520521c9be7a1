#pragma once
// Reads song scripts (data/songs/*.song). Errors name the file and line; a
// script with any error gives no song.
//
//   title "Neon Alley"            display name
//   bpm 124                       tempo (up to three decimals)
//   seed 7                        noise seed
//   key A minor                   tonic and mode
//   meter 4                       beats per bar (default 4)
//   length 288 beats              must equal the sum of the sections
//   loop                          wrap tails to the start (menu loops)
//   instrument bass bass gain=0.5 cutoff=1.2 octave=2 send=0.1
//   layer wave=saw decay=0.2 ...  adds a layer to the instrument above
//   chords main Am F C G*2        one chord per bar, *N repeats
//   pattern kick4 kick x... x... x... x...           16 steps per bar
//   pattern bassA bass steps=8 rel=chord 1.1.5.8.    degrees, - holds, c chord
//   pattern boom impact steps=1 once=yes x           one pass, not repeated
//   (pattern settings: steps=, rel=key|chord, octave=+-N, gain=, once=yes|no)
//   section drop beat 64 bars 16 chords=main kick4 bassA rise@12
//
// Drum and effect steps: x accent, o normal, g ghost, 1-9 a level of 9, '.' rest,
// '-' holds (the gate of risers and whooshes).
// Pitched steps: 1-9 degrees (chord-relative unless rel=key), c the chord,
// '-' holds the note before, '.' rest. Blanks and '|' only group steps.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/synth/song.h"

namespace bb::synth {

struct SongParse {
  std::optional<Song> song;
  std::vector<std::string> errors;  // "file:line: message"
};

class SongScript {
 public:
  static SongParse Parse(std::string_view text, const std::string& fileName);
  // Reads and parses a file; errors are logged as well as returned.
  static SongParse Load(const std::filesystem::path& path);
};

}  // namespace bb::synth
