#pragma once
// Renders one note of an instrument (its stack of layers) into a stereo buffer
// that starts at the note's onset and ends when the last layer has faded out.

#include <cstdint>
#include <vector>

#include "audio/synth/voice_layer.h"

namespace bb::synth {

struct NoteRequest {
  double frequency = 0.0;   // Hz of the note; ignored by layers with a fixed freq
  // Further notes of a chord sounding with the first: they share the layers'
  // envelopes and filters, which then run once for the whole chord.
  std::vector<double> chord;
  std::int64_t gateSamples = 0;
  float velocity = 1.0f;
  std::uint64_t seed = 0;
};

class VoiceRenderer {
 public:
  // Interleaved stereo, rate 44100.
  static std::vector<float> Render(const std::vector<VoiceLayer>& layers, const NoteRequest& note);
  // Constant-power pan gains for pan in -1 (left) .. 1 (right).
  static void PanGains(double pan, float& left, float& right);

 private:
  static void RenderLayer(const VoiceLayer& layer, const NoteRequest& note, std::vector<float>& out);
};

}  // namespace bb::synth
