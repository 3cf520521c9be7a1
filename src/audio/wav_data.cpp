/*
 * Converts between WAV images and samples in memory. Parse checks the fixed header fields, walks
 * the chunks to "data" and splits the interleaved 16-bit values into float channels, while Image
 * writes a header and the given values in one pass. The small helpers handle byte order
 * explicitly, so the result does not depend on the machine.
 */
#include "audio/wav_data.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace bb {

namespace {

// Reads four bytes without checking bounds; the caller must have made sure that `at` + 3 lies
// inside the image.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::uint64_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

float Sample(std::span<const std::uint8_t> b, std::uint64_t at) {
  const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | b[at + 1] << 8));
  // Dividing by 32768 keeps the result within -1 up to just below 1: -32768 gives exactly -1, and
  // 16384 gives 0.5.
  return static_cast<float>(v) * (1.0f / 32768.0f);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

// Failing paths write through `error` unchecked, so it must point to a string.
std::optional<WavData> WavData::Parse(std::span<const std::uint8_t> wav, std::string* error) {
  const std::uint64_t length = wav.size();
  // The fields below reach up to byte 27, so a shorter image is refused before anything is read.
  if (length < 28) {
    *error = "WAV image too short (" + std::to_string(length) + " bytes)";
    return std::nullopt;
  }
  WavData data;
  data.channelCount = wav[22];
  // Rates above INT_MAX are capped, since the conversion to int could otherwise turn them
  // negative.
  data.frequency = static_cast<int>(std::min<std::uint32_t>(Le32(wav, 24), INT_MAX));
  if (data.channelCount < 1 || data.channelCount > 2) {
    *error = "WAV image with " + std::to_string(data.channelCount) + " channels; one or two are read";
    return std::nullopt;
  }
  if (data.frequency <= 0) {
    *error = "WAV image without a sample rate";
    return std::nullopt;
  }
  // Chunk walk from the first chunk after "RIFF" size "WAVE"; sizes are 32-bit
  // and added in 64 bits, so no size can wrap the position back into the image.
  std::uint64_t p = 12;
  while (true) {
    // Both the tag and the size of the next chunk must fit. Each step moves ahead by at least 8
    // bytes, so the walk ends even when sizes are zero.
    if (p + 8 > length) {
      *error = "WAV image without a data chunk";
      return std::nullopt;
    }
    if (std::memcmp(wav.data() + p, "data", 4) == 0) break;
    p += 8 + static_cast<std::uint64_t>(Le32(wav, p + 4));
  }
  p += 8;
  // The data chunk's own size is not used: frames run to the end of the image. With 10 bytes left
  // in stereo there are two frames of 4 bytes. No bytes left gives a valid result with no samples.
  const std::uint64_t frameBytes = 2ull * static_cast<std::uint64_t>(data.channelCount);
  const std::uint64_t frames = (length - p) / frameBytes;  // a trailing partial frame is left out
  if (frames > INT_MAX) {
    *error = "WAV image too long";
    return std::nullopt;
  }
  data.sampleCount = static_cast<int>(frames);
  data.leftChannel.resize(frames);
  if (data.channelCount == 2) data.rightChannel.resize(frames);
  for (std::uint64_t i = 0; i < frames; ++i, p += frameBytes) {
    data.leftChannel[i] = Sample(wav, p);
    if (data.channelCount == 2) data.rightChannel[i] = Sample(wav, p + 2);
  }
  return data;
}

// `pcm` holds the channels interleaved, so its length is frames times channels.
std::vector<std::uint8_t> WavData::Image(std::span<const std::int16_t> pcm, int channels, int frequency) {
  const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<std::uint16_t>(channels));
  Put32(out, static_cast<std::uint32_t>(frequency));
  Put32(out, static_cast<std::uint32_t>(frequency * channels * 2));
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (const std::int16_t v : pcm) Put16(out, static_cast<std::uint16_t>(v));
  return out;
}

std::string WavData::ToString() const {
  auto array = [](const std::vector<float>& a, bool present) {
    return present ? "float[" + std::to_string(a.size()) + "]" : std::string("none");
  };
  // Prints the sizes of the arrays, not their samples; the right one shows as "none" for mono.
  return "[WAV: LeftChannel=" + array(leftChannel, true) + ", RightChannel=" + array(rightChannel, channelCount == 2) +
         ", ChannelCount=" + std::to_string(channelCount) + ", SampleCount=" + std::to_string(sampleCount) +
         ", Frequency=" + std::to_string(frequency) + "]";
}

}  // namespace bb
