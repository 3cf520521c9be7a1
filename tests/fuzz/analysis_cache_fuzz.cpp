// Any bytes as an analysis cache file: absent or a cache that writes back to
// the same bytes, never a crash or an allocation the file cannot justify.
// The input is read twice: as it is, and with a valid checksum appended, so
// the search gets past the checksum into the contents.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "analysis/analysis_cache.h"

namespace {

void Check(std::span<const std::uint8_t> bytes) {
  const auto cache = bb::analysis::AnalysisCache::Decode(bytes);
  if (!cache) return;
  const auto written = cache->Encode();
  const auto back = bb::analysis::AnalysisCache::Decode(written);
  if (!back || back->Encode() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(std::span<const std::uint8_t>(data, size));
  std::vector<std::uint8_t> sealed(data, data + size);
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const std::uint8_t b : sealed) hash = (hash ^ b) * 0x100000001b3ull;
  for (int i = 0; i < 8; ++i) sealed.push_back(static_cast<std::uint8_t>(hash >> (8 * i)));
  Check(sealed);
  return 0;
}
