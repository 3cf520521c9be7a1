#pragma once
// One beat of a song: where it falls, how long it lasts and the tempo there.

namespace bb::analysis {

struct Beat {
  // Beat length in frames (a multiple of a quarter frame).
  float length = 0;
  // Tempo in beats per minute, a whole number from 0 to 199.
  float bpm = 0;
  // Frame of the beat.
  int index = 0;
};

}  // namespace bb::analysis
