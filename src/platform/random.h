#pragma once
// Seedable random numbers and random identifiers. The game draws from the
// shared generator so that a run started with --seed repeats exactly.

#include <cstdint>
#include <random>
#include <string>

namespace bb::platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eedULL) : engine_(seed) {}

  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  // Uniform in [minInclusive, maxExclusive); returns min when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }
  std::uint64_t Next64() { return engine_(); }

  // A random 128-bit identifier in the usual text form: 32 lower-case hex digits
  // in groups 8-4-4-4-12 joined by '-', with the version-4 and variant bits set.
  std::string NewGuid();

  // The generator the game shares.
  static Random& Shared();

 private:
  std::mt19937_64 engine_;
};

// True when `text` has the GUID text form above.
bool IsGuidText(const std::string& text);

}  // namespace bb::platform
