#pragma once
// The built-in instrument kinds a script names: drums, bass, pads, leads and
// effects, each a ready stack of layers that scripts may adjust.

#include <optional>
#include <string>
#include <vector>

#include "audio/synth/voice_layer.h"

namespace bb::synth {

class InstrumentPresets {
 public:
  // The instrument of `kind` ("kick", "bass", "riser", ...), or none.
  static std::optional<Instrument> Make(const std::string& kind);
  static const std::vector<std::string>& Kinds();
};

}  // namespace bb::synth
