#pragma once
// The key=value words a script may give to one layer, or to all layers of an
// instrument at once (macros such as tune=, decay=, cutoff=).

#include <string>
#include <vector>

#include "audio/synth/script_reader.h"
#include "audio/synth/voice_layer.h"

namespace bb::synth {

class LayerOptions {
 public:
  // Sets one field of a layer; reports unknown keys and bad values as errors.
  static void ApplyField(VoiceLayer& layer, const std::string& key, const std::string& value,
                         ScriptReader& reader, int line);
  // Scales or sets a property of every layer. Returns false for keys that are
  // not macros (the caller handles or reports them).
  static bool ApplyMacro(std::vector<VoiceLayer>& layers, const std::string& key, const std::string& value,
                         ScriptReader& reader, int line);
};

}  // namespace bb::synth
