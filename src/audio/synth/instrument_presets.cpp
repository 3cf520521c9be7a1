/*
 * Builds each named instrument from scratch as a stack of tone and noise layers. Make looks the
 * name up in a fixed table, runs the matching factory and stamps the name on the result, so every
 * caller owns a separate copy it can alter. The drums and effects carry their own frequencies,
 * while the pitched kinds give their layers a frequency of 0 and set an octave instead. Kinds
 * lists the same table, so a new entry there reaches both.
 */
#include "audio/synth/instrument_presets.h"

#include <functional>
#include <map>

namespace bb::synth {
namespace {

// Sets only what nearly every tone needs; all other fields keep VoiceLayer's defaults until the
// factory changes them.
VoiceLayer Tone(Wave wave, double freq, double decay, double gain) {
  VoiceLayer l;
  l.wave = wave;
  l.freq = freq;
  l.decay = decay;
  l.gain = gain;
  return l;
}

// Leaves freq at its default, as the colour of a noise layer comes from its filter's cutoff and q.
VoiceLayer Noise(FilterKind filter, double cutoff, double q, double decay, double gain) {
  VoiceLayer l;
  l.wave = Wave::Noise;
  l.filter = filter;
  l.cutoff = cutoff;
  l.q = q;
  l.decay = decay;
  l.gain = gain;
  return l;
}

Instrument Kick() {
  Instrument i;
  // LayerOptions' wave macro passes over sine and noise layers, so wave= changes nothing on this
  // kind.
  VoiceLayer body = Tone(Wave::Sine, 50.0, 0.17, 1.0);
  body.pitch = 3.4;
  body.pitchTime = 0.035;
  body.startPhase = 0.25;  // starts at full level: a hard beater edge on the grid
  // The attack macro multiplies, so a zero attack stays zero whatever factor a script gives.
  body.attack = 0.0;
  body.drive = 0.3;
  i.layers = {body, Noise(FilterKind::BandPass, 4000.0, 0.8, 0.004, 0.35)};
  return i;
}

Instrument Snare() {
  Instrument i;
  VoiceLayer low = Tone(Wave::Sine, 185.0, 0.07, 0.6);
  low.pitch = 1.6;
  low.pitchTime = 0.02;
  // A quarter cycle is the crest of the sine. The attack is not set to zero as it is in Kick, so
  // VoiceLayer's default applies.
  low.startPhase = 0.25;
  i.layers = {low, Tone(Wave::Sine, 330.0, 0.05, 0.25), Noise(FilterKind::BandPass, 3200.0, 0.5, 0.1, 0.9)};
  i.variations = 4;
  return i;
}

// Serves both hats, and the upper band fades sooner than the main one: a decay of 0.15 gives it
// 0.09, and 0.025 gives it 0.015.
Instrument Hat(double decay) {
  Instrument i;
  i.layers = {Noise(FilterKind::HighPass, 7500.0, 0.7, decay, 0.55), Noise(FilterKind::BandPass, 10000.0, 2.0, decay * 0.6, 0.25)};
  i.variations = 4;
  return i;
}

Instrument Crash() {
  Instrument i;
  i.layers = {Noise(FilterKind::HighPass, 5000.0, 0.6, 0.7, 0.5), Noise(FilterKind::BandPass, 8500.0, 1.5, 0.35, 0.35)};
  i.pan = 0.25;
  i.send = 0.15;
  return i;
}

Instrument Clap() {
  Instrument i;
  // Three short bursts at uneven gaps of 10 and 11 ms, then the tail 9 ms after the last, so the
  // start is heard as several hands. The delay macro adds to each layer's delay, which keeps this
  // spacing.
  for (double at : {0.0, 0.010, 0.021}) {
    VoiceLayer burst = Noise(FilterKind::BandPass, 1300.0, 1.1, 0.006, 0.8);
    burst.delay = at;
    i.layers.push_back(burst);
  }
  VoiceLayer tail = Noise(FilterKind::BandPass, 1200.0, 0.9, 0.09, 1.0);
  tail.delay = 0.03;
  i.layers.push_back(tail);
  i.variations = 4;
  return i;
}

Instrument Tom() {
  Instrument i;
  VoiceLayer body = Tone(Wave::Sine, 110.0, 0.2, 1.0);
  body.pitch = 1.8;
  body.pitchTime = 0.05;
  body.startPhase = 0.25;
  body.attack = 0.0;
  i.layers = {body, Noise(FilterKind::BandPass, 900.0, 0.8, 0.02, 0.2)};
  return i;
}

Instrument Bass() {
  Instrument i;
  i.pitched = true;
  i.octave = 2;
  // The frequency is 0 because the kind is pitched. The tune macro multiplies freq and so leaves
  // such a layer at 0.
  VoiceLayer saw = Tone(Wave::Saw, 0.0, 0.3, 0.55);
  saw.filter = FilterKind::LowPass;
  saw.cutoff = 450.0;
  saw.q = 1.1;
  saw.filterEnv = 3.0;
  saw.filterDecay = 0.12;
  saw.attack = 0.003;
  saw.sustain = 0.6;
  saw.release = 0.03;
  VoiceLayer sub = Tone(Wave::Sine, 0.0, 0.4, 0.6);
  // Runs at half the ratio, an octave below the saw. Being a sine, it also keeps its wave when a
  // script changes the saw's with wave=.
  sub.ratio = 0.5;
  sub.attack = 0.003;
  sub.sustain = 0.8;
  sub.release = 0.03;
  i.layers = {saw, sub};
  return i;
}

Instrument Pad() {
  Instrument i;
  i.pitched = true;
  i.octave = 4;
  VoiceLayer saw = Tone(Wave::Saw, 0.0, 0.6, 0.34);
  // Detune and spread are set together with unison, as they describe how the doubled voices differ
  // from each other.
  saw.unison = 2;
  saw.detuneCents = 10.0;
  saw.spread = 0.8;
  saw.filter = FilterKind::LowPass;
  saw.cutoff = 1600.0;
  saw.attack = 0.25;
  saw.sustain = 0.8;
  saw.release = 0.25;
  i.layers = {saw};
  i.send = 0.2;
  return i;
}

Instrument Lead() {
  Instrument i;
  i.pitched = true;
  i.octave = 5;
  VoiceLayer sq = Tone(Wave::Square, 0.0, 0.25, 0.32);
  sq.unison = 2;
  sq.detuneCents = 6.0;
  sq.spread = 0.3;
  sq.filter = FilterKind::LowPass;
  sq.cutoff = 2600.0;
  sq.filterEnv = 1.5;
  sq.filterDecay = 0.2;
  sq.attack = 0.004;
  sq.sustain = 0.7;
  sq.release = 0.06;
  sq.vibratoCents = 12.0;
  sq.vibratoHz = 5.5;
  i.layers = {sq};
  i.send = 0.25;
  return i;
}

Instrument Pluck() {
  Instrument i;
  i.pitched = true;
  // Sets no sustain or release, unlike Lead, so the note is shaped by the short decay and the
  // quick filter envelope.
  i.octave = 5;
  VoiceLayer saw = Tone(Wave::Saw, 0.0, 0.16, 0.4);
  saw.filter = FilterKind::LowPass;
  saw.cutoff = 1100.0;
  saw.filterEnv = 4.0;
  saw.filterDecay = 0.07;
  saw.attack = 0.002;
  i.layers = {saw};
  i.send = 0.3;
  return i;
}

Instrument Stab() {
  Instrument i;
  i.pitched = true;
  i.octave = 4;
  VoiceLayer saw = Tone(Wave::Saw, 0.0, 0.14, 0.3);
  saw.unison = 2;
  saw.detuneCents = 9.0;
  saw.spread = 0.5;
  saw.filter = FilterKind::LowPass;
  saw.cutoff = 2200.0;
  saw.filterEnv = 2.0;
  saw.filterDecay = 0.08;
  saw.attack = 0.002;
  i.layers = {saw};
  i.send = 0.2;
  return i;
}

Instrument Riser() {
  Instrument i;
  VoiceLayer hiss = Noise(FilterKind::BandPass, 350.0, 2.0, 0.2, 0.6);
  hiss.cutoffGlide = 20.0;
  // Both layers swell and share the same sustain and release, so hiss and tone rise and stop
  // together.
  hiss.swell = true;
  hiss.sustain = 1.0;
  hiss.release = 0.03;
  VoiceLayer tone = Tone(Wave::Saw, 110.0, 0.2, 0.12);
  tone.glide = 4.0;
  tone.filter = FilterKind::LowPass;
  tone.cutoff = 3000.0;
  tone.swell = true;
  tone.sustain = 1.0;
  tone.release = 0.03;
  i.layers = {hiss, tone};
  return i;
}

Instrument Impact() {
  Instrument i;
  VoiceLayer boom = Tone(Wave::Sine, 38.0, 0.55, 1.0);
  boom.pitch = 3.0;
  boom.pitchTime = 0.1;
  boom.startPhase = 0.25;
  boom.drive = 0.4;
  i.layers = {boom, Noise(FilterKind::LowPass, 1400.0, 0.7, 0.25, 0.6)};
  i.send = 0.2;
  return i;
}

Instrument Whoosh() {
  Instrument i;
  VoiceLayer air = Noise(FilterKind::BandPass, 500.0, 1.4, 0.2, 0.8);
  air.cutoffGlide = 7.0;
  air.swell = true;
  air.sustain = 1.0;
  air.release = 0.12;
  i.layers = {air};
  return i;
}

Instrument Click() {
  Instrument i;
  VoiceLayer tick = Tone(Wave::Sine, 2000.0, 0.006, 0.7);
  tick.startPhase = 0.25;
  tick.attack = 0.0;
  i.layers = {tick, Noise(FilterKind::HighPass, 6000.0, 0.7, 0.002, 0.3)};
  return i;
}

// Built on first use, so it does not depend on the order in which static objects are initialised.
// The hats need lambdas because their factory takes an argument.
const std::map<std::string, std::function<Instrument()>>& Table() {
  static const std::map<std::string, std::function<Instrument()>> table = {
      {"kick", Kick},     {"snare", Snare},   {"hat", [] { return Hat(0.025); }},
      {"openhat", [] { return Hat(0.15); }},  {"clap", Clap},     {"crash", Crash},   {"tom", Tom},
      {"bass", Bass},     {"pad", Pad},       {"lead", Lead},     {"pluck", Pluck},
      {"stab", Stab},     {"riser", Riser},   {"impact", Impact}, {"whoosh", Whoosh},
      {"click", Click},
  };
  return table;
}

}  // namespace

std::optional<Instrument> InstrumentPresets::Make(const std::string& kind) {
  const auto it = Table().find(kind);
  // Names match exactly, case included.
  if (it == Table().end()) return std::nullopt;
  Instrument instrument = it->second();
  // The factories do not know their own name: "hat" and "openhat" come from the same one, so the
  // kind has to be taken from the key.
  instrument.kind = kind;
  return instrument;
}

const std::vector<std::string>& InstrumentPresets::Kinds() {
  // Filled once from the map, so the names come out in alphabetical order, starting with bass,
  // clap, click. The reference stays valid for later calls.
  static const std::vector<std::string> kinds = [] {
    std::vector<std::string> names;
    for (const auto& [name, make] : Table()) names.push_back(name);
    return names;
  }();
  return kinds;
}

}  // namespace bb::synth
