/*
 * Draws numbers and identifiers from a 64-bit Mersenne Twister. Each draw advances the engine, so
 * results depend on the seed and on the order of calls.
 */
#include "platform/random.h"

#include <cstdio>

namespace bb::platform {

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range draws nothing and leaves the sequence where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(engine_);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // 24 random bits give every float step of [0, 1] with equal weight, 1 included.
  const auto bits = static_cast<float>(engine_() >> 40);
  // The divisor 16777215 is exact in a float, so 24 set bits give exactly 1.
  const float t = bits / static_cast<float>((1u << 24) - 1);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

std::string Random::NewGuid() {
  std::uint64_t hi = engine_();
  std::uint64_t lo = engine_();
  // A third group of abcd becomes 4bcd; the fourth group always starts with 8, 9, a or b.
  hi = (hi & ~0xF000ULL) | 0x4000ULL;                       // version 4
  lo = (lo & ~(0xC0ULL << 56)) | (0x80ULL << 56);           // variant 10xx
  char buf[37];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx",
                static_cast<unsigned>(hi >> 32), static_cast<unsigned>((hi >> 16) & 0xFFFF),
                static_cast<unsigned>(hi & 0xFFFF), static_cast<unsigned>(lo >> 48),
                static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
  return buf;
}

Random& Random::Shared() {
  static Random r{std::random_device{}()};
  return r;
}

// Checks only the layout, not the version bits; upper-case digits are refused.
bool IsGuidText(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

}  // namespace bb::platform
