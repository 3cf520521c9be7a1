/*
 * Builds a complete WAV image in memory, a 44-byte header followed by little-endian 16-bit
 * samples, and hands it to an atomic file write.
 */
#include "audio/synth/wav_file.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"

namespace bb::synth {
namespace {

// Writes the low `bytes` bytes of the value, lowest first: 16 over 4 bytes gives 10 00 00 00 in
// hex.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

void Tag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> WavFile::Encode16(const PcmBuffer& pcm) {
  const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  const auto channels = static_cast<std::uint32_t>(pcm.channels);
  const auto rate = static_cast<std::uint32_t>(pcm.rate);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  Tag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 36 rather than 44.
  Put(out, 36 + dataBytes, 4);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, channels, 2);
  Put(out, rate, 4);
  Put(out, rate * channels * 2, 4);
  Put(out, channels * 2, 2);
  Put(out, 16, 2);
  Tag(out, "data");
  Put(out, dataBytes, 4);
  for (float s : pcm.samples) {
    // Clamping comes first because a louder sample would not fit 16 bits. Full scale maps to 32767
    // on both sides, so -1 becomes -32767.
    const float scaled = std::clamp(s, -1.0f, 1.0f) * 32767.0f;
    const auto v = static_cast<std::int16_t>(std::floor(scaled + 0.5f));
    Put(out, static_cast<std::uint16_t>(v), 2);
  }
  return out;
}

bool WavFile::Write16(const std::filesystem::path& path, const PcmBuffer& pcm, std::string* error) {
  return platform::Files::WriteAtomic(path, Encode16(pcm), error);
}

}  // namespace bb::synth
