#pragma once
// Reads sound-effect scripts (data/sounds/*.sound): named one-shot sounds built
// from layers, rendered to short clips. Errors name the file and line.
//
//   sound miss_1 length=0.3 gain=0.8     length: the gate of held layers, s
//   layer preset=kick tune=0.8 decay=1.5  a built-in instrument, adjusted
//   layer preset=pluck note=E5            pitched instruments need a note
//   layer wave=square freq=330 glide=0.5 decay=0.1 filter=lp cutoff=2000

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/synth/pcm_buffer.h"
#include "audio/synth/voice_layer.h"

namespace bb::synth {

struct SoundEffect {
  std::string name;
  std::vector<VoiceLayer> layers;
  double length = 0.25;
  double gain = 1.0;
  std::uint64_t seed = 0;
};

struct SoundParse {
  std::vector<SoundEffect> sounds;  // empty when there was any error
  std::vector<std::string> errors;
};

class SoundScript {
 public:
  static SoundParse Parse(std::string_view text, const std::string& fileName);
  static SoundParse Load(const std::filesystem::path& path);
  // Stereo clip at 44100 Hz, peak at -1 dBFS x gain.
  static PcmBuffer Render(const SoundEffect& sound);
};

}  // namespace bb::synth
