#pragma once
// 16-bit PCM RIFF WAVE images of rendered audio, for listening and for tools.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/synth/pcm_buffer.h"

namespace bb::synth {

class WavFile {
 public:
  static std::vector<std::uint8_t> Encode16(const PcmBuffer& pcm);
  // Written atomically; false (and `error`) when the file cannot be written.
  static bool Write16(const std::filesystem::path& path, const PcmBuffer& pcm, std::string* error = nullptr);
};

}  // namespace bb::synth
