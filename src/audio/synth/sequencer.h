#pragma once
// Turns a song's sections and patterns into notes at exact sample positions of
// the song's beat grid.

#include <cstdint>
#include <vector>

#include "audio/synth/song.h"

namespace bb::synth {

struct NoteEvent {
  int instrument = 0;
  int pattern = 0;
  std::int64_t start = 0;  // sample frame of the onset
  std::int64_t gate = 0;   // samples the note is held
  std::vector<int> midi;   // MIDI notes sounding together; empty for drums and effects
  float velocity = 1.0f;
  int variant = 0;         // noise variation of a repeated hit
};

class Sequencer {
 public:
  // Every note of the song, ordered by section, pattern use and step.
  static std::vector<NoteEvent> Schedule(const Song& song);
};

}  // namespace bb::synth
