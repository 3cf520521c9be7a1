/*
 * Converts interleaved float audio between sample rates with libsoxr. Create builds the converter
 * and fixes its rates and channel count; Process is then called repeatedly, with libsoxr holding
 * back some samples between calls, until an empty input flushes them.
 */
#include "audio/resampler.h"

#include <soxr.h>

#include <cmath>

namespace bb {

void Resampler::Deleter::operator()(soxr* s) const { soxr_delete(s); }

std::unique_ptr<Resampler> Resampler::Create(int fromRate, int toRate, int channels, std::string* error) {
  if (fromRate <= 0 || toRate <= 0 || channels < 1) {
    *error = "cannot resample " + std::to_string(fromRate) + " Hz to " + std::to_string(toRate) + " Hz";
    return nullptr;
  }
  soxr_error_t why = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  std::unique_ptr<Resampler> r(new Resampler());
  r->soxr_.reset(soxr_create(fromRate, toRate, static_cast<unsigned>(channels), &why, &io, &quality, nullptr));
  // Either sign counts as failure; `r` frees whatever was created.
  if (!r->soxr_ || why) {
    *error = std::string("cannot resample: ") + (why ? why : "no resampler");
    return nullptr;
  }
  r->channels_ = channels;
  // From 48000 to 44100 Hz this is 0.91875, so OutputFrames(96000) gives 88200.
  r->ratio_ = static_cast<double>(toRate) / fromRate;
  return r;
}

Resampler::~Resampler() = default;

std::int64_t Resampler::OutputFrames(std::int64_t frames) const {
  return static_cast<std::int64_t>(std::llround(static_cast<double>(frames) * ratio_));
}

std::int64_t Resampler::Process(std::span<const float> in, std::span<float> out, size_t* taken, std::string* error) {
  const auto ch = static_cast<size_t>(channels_);
  size_t inDone = 0, outDone = 0;
  // libsoxr counts frames while the spans count values, hence the division here and the product
  // after: 2048 stereo values are 1024 frames. A null input marks the end of the stream.
  const soxr_error_t why = soxr_process(soxr_.get(), in.empty() ? nullptr : in.data(), in.size() / ch, &inDone,
                                        out.data(), out.size() / ch, &outDone);
  *taken = inDone * ch;
  if (why) {
    *error = std::string("resampling failed: ") + why;
    return -1;
  }
  return static_cast<std::int64_t>(outDone * ch);
}

}  // namespace bb
