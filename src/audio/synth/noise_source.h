#pragma once
// Seeded white noise from integer arithmetic only, so every run on every
// machine draws the same values.

#include <cstdint>

namespace bb::synth {

class NoiseSource {
 public:
  explicit NoiseSource(std::uint64_t seed) { Seed(seed); }

  void Seed(std::uint64_t seed) {
    // splitmix64 spreads nearby seeds apart; xorshift32 must never hold 0.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    state_ = static_cast<std::uint32_t>(z) | 1u;
  }
  std::uint32_t NextBits() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [-1, 1).
  float Next() { return static_cast<float>(static_cast<std::int32_t>(NextBits())) * (1.0f / 2147483648.0f); }

 private:
  std::uint32_t state_ = 1;
};

// Mixes values into one seed (for per-note and per-sound seeds).
inline std::uint64_t MixSeed(std::uint64_t a, std::uint64_t b) {
  std::uint64_t z = a ^ (b + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
  z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDULL;
  return z ^ (z >> 33);
}

}  // namespace bb::synth
