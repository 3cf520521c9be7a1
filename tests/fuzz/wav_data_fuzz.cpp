// Any bytes through the WAV parser: an error or data, never a read outside.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/wav_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // An exact-size copy, so reading one byte past the image is caught.
  const std::vector<std::uint8_t> image(data, data + size);
  std::string error;
  if (auto wav = bb::WavData::Parse(image, &error)) {
    if (wav->leftChannel.size() != static_cast<size_t>(wav->sampleCount)) __builtin_trap();
    (void)wav->ToString();
  }
  return 0;
}
