#pragma once
// Brings interleaved float samples from one sample rate to another, a piece at
// a time, so a whole song never has to sit in memory at both rates.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct soxr;

namespace bb {

class Resampler {
 public:
  // The rate every song is played and analysed at: a frame of 1470 samples is
  // then 1/30 s and the bands cover the same frequencies whatever the file's rate.
  static constexpr int kSongRate = 44100;

  // Null, with `error` set, when the rates or the channel count cannot be served.
  static std::unique_ptr<Resampler> Create(int fromRate, int toRate, int channels, std::string* error);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Takes input values from `in` (empty: the input has ended, flush what is
  // held back) and writes output values into `out`. `*taken` says how many
  // input values were used; the result is the count of output values written,
  // or -1 on failure (`error` says why).
  std::int64_t Process(std::span<const float> in, std::span<float> out, size_t* taken, std::string* error);

  // Output sample frames for `frames` input frames.
  std::int64_t OutputFrames(std::int64_t frames) const;

 private:
  Resampler() = default;
  struct Deleter {
    void operator()(soxr* s) const;
  };
  std::unique_ptr<soxr, Deleter> soxr_;
  int channels_ = 1;
  double ratio_ = 1;
};

}  // namespace bb
