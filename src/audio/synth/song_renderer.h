#pragma once
// Renders a song to stereo PCM at 44100 Hz: the sequencer's notes through the
// instruments, an echo for the instruments that send to it, then the master bus.
// The result depends on the script alone: the same bytes on every run.

#include "audio/synth/master_bus.h"
#include "audio/synth/pcm_buffer.h"
#include "audio/synth/song.h"

namespace bb::synth {

struct RenderOptions {
  bool master = true;  // off: the raw mix, for measuring the grid
  MasterReport* report = nullptr;  // filled when given
};

class SongRenderer {
 public:
  static PcmBuffer Render(const Song& song, const RenderOptions& options = {});
};

}  // namespace bb::synth
