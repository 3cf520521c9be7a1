// Any bytes opened and decoded as MP3 data in memory: an error or samples in
// [-1, 1), never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/decode_to_clip.h"
#include "audio/mp3_reader.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool quiet = [] {
    bb::platform::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  std::string error;
  auto reader = bb::Mp3Reader::Open(std::vector<std::uint8_t>(data, data + size), &error);
  if (!reader) return 0;
  if (reader->channels() < 1 || reader->channels() > 2) __builtin_trap();
  if (auto clip = bb::DecodeReaderToClip(*reader, "fuzz", &error)) {
    for (const float v : clip->Samples())
      if (!(v >= -1.0f && v < 1.0f)) __builtin_trap();
  }
  return 0;
}
