#pragma once
// The game's own music and sounds: every song script in songs/ and every
// sound script in sounds/ of a resources folder, rendered to WAV files.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/synth/pcm_buffer.h"

namespace bb::synth {

struct RenderedItem {
  std::filesystem::path script;
  std::string name;          // file stem of a song, sound name of an effect
  PcmBuffer pcm;
  double renderSeconds = 0.0;
};

class SynthContent {
 public:
  static std::vector<std::filesystem::path> SongScripts(const std::filesystem::path& resources);
  static std::vector<std::filesystem::path> SoundScripts(const std::filesystem::path& resources);
  // Renders every script of `resources`; each item goes to `sink` as it is done.
  // False when any script failed to parse (the others are still rendered).
  static bool RenderAll(const std::filesystem::path& resources, const std::function<void(const RenderedItem&)>& sink);
  // Writes songs/<stem>.wav and sounds/<name>.wav under `outFolder`.
  static bool WriteAll(const std::filesystem::path& resources, const std::filesystem::path& outFolder,
                       const std::function<void(const RenderedItem&)>& report = {});
};

}  // namespace bb::synth
