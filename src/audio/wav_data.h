#pragma once
// A 16-bit PCM WAV image parsed into float channels, and the writer of such an
// image. The parser takes any bytes: whatever is malformed gives an error and
// nothing is read outside the image.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bb {

struct WavData {
  std::vector<float> leftChannel;
  std::vector<float> rightChannel;  // empty for one channel
  int channelCount = 0;
  int sampleCount = 0;  // per channel
  int frequency = 0;

  // Nothing and `error` for an image that is too short, has no "data" chunk
  // inside it, or has no channel or more than two, or no rate.
  static std::optional<WavData> Parse(std::span<const std::uint8_t> wav, std::string* error);
  // A RIFF WAVE image: the standard 16-bit PCM header, then the interleaved values.
  static std::vector<std::uint8_t> Image(std::span<const std::int16_t> pcm, int channels, int frequency);

  std::string ToString() const;
};

}  // namespace bb
