#pragma once
// Rendered audio: interleaved float samples with their channel count and rate.
// The engine's clip type takes these as they are.

#include <cstddef>
#include <string>
#include <vector>

namespace bb::synth {

struct PcmBuffer {
  std::string name;
  std::vector<float> samples;  // interleaved, channels values per sample frame
  int channels = 2;
  int rate = 44100;

  std::size_t FrameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  double Seconds() const { return rate > 0 ? static_cast<double>(FrameCount()) / rate : 0.0; }
};

}  // namespace bb::synth
