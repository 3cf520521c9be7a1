#pragma once
// One sound-producing layer of an instrument or sound effect: an oscillator or
// noise, its pitch movement, an amplitude envelope and a filter. Drums, basses,
// pads, leads and effects are all stacks of these.

#include <string>
#include <vector>

namespace bb::synth {

enum class Wave { Sine, Triangle, Saw, Square, Noise };
enum class FilterKind { None, LowPass, HighPass, BandPass };

struct VoiceLayer {
  Wave wave = Wave::Sine;
  // Pitched instruments multiply the note's frequency by `ratio`; a layer with
  // `freq` > 0 plays that fixed frequency instead (drums, effects).
  double freq = 0.0;
  double ratio = 1.0;
  // Pitch drop: the frequency starts at `pitch` x its value and falls back to it
  // with time constant `pitchTime` seconds (kick, toms, impacts).
  double pitch = 1.0;
  double pitchTime = 0.05;
  // Glide: the frequency moves exponentially to `glide` x its value over the gate.
  double glide = 1.0;
  double startPhase = 0.0;  // 0..1 of a cycle; 0.25 starts a sine at its peak
  double detuneCents = 0.0;
  int unison = 1;         // voices spread over +-detuneCents and +-spread pan
  double spread = 0.0;
  double vibratoCents = 0.0;
  double vibratoHz = 5.0;
  // Envelope: linear attack, exponential decay to `sustain`, exponential release
  // after the gate. With `sustain` 0 the layer is a one-shot and ignores the gate.
  double attack = 0.001;
  bool swell = false;     // the attack lasts the whole gate (risers)
  double decay = 0.2;
  double sustain = 0.0;
  double release = 0.05;
  // Filter: cutoff in Hz (times the note frequency when `keyTrack`), with an
  // envelope boost of `filterEnv` x cutoff decaying over `filterDecay`, and an
  // exponential move to `cutoffGlide` x cutoff over the gate.
  FilterKind filter = FilterKind::None;
  double cutoff = 8000.0;
  bool keyTrack = false;
  double q = 0.707;
  double filterEnv = 0.0;
  double filterDecay = 0.1;
  double cutoffGlide = 1.0;
  double gain = 1.0;
  double pan = 0.0;
  double drive = 0.0;     // soft saturation amount, 0 = clean
  double delay = 0.0;     // start offset in seconds
  double gate = 0.0;      // fixed gate in seconds (0: the note's own length)
};

struct Instrument {
  std::string name;
  std::string kind;
  std::vector<VoiceLayer> layers;
  bool pitched = false;
  int octave = 4;       // octave of a chord root or degree 1 (MIDI octave, C4 = 60)
  double gain = 1.0;
  double pan = 0.0;
  double send = 0.0;    // share sent to the echo
  int variations = 1;   // noise seeds taken in turn, so repeated hits are not clones
};

}  // namespace bb::synth
