/*
 * Turns a script's key=value words into changes to voice layers. ApplyField overwrites one field
 * of one layer, while ApplyMacro runs over a whole stack and mostly scales what is already there,
 * so the same key can act differently in each: decay=0.5 means half a second in the first and half
 * the present decay in the second. Words for waves and filters are looked up in tables; the rest
 * go through the reader's number parsing and a range check before any layer is touched. Errors are
 * reported with the script line and leave the layers as they were.
 */
#include "audio/synth/layer_options.h"

#include <functional>
#include <map>

namespace bb::synth {
namespace {

// Returns none for an unknown word and leaves the message to the callers, whose texts repeat this
// list and must change along with it.
std::optional<Wave> ParseWave(const std::string& text) {
  static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine}, {"triangle", Wave::Triangle},
                                                     {"saw", Wave::Saw},   {"square", Wave::Square},
                                                     {"noise", Wave::Noise}};
  const auto it = kWaves.find(text);
  return it == kWaves.end() ? std::nullopt : std::optional<Wave>(it->second);
}

std::optional<FilterKind> ParseFilter(const std::string& text) {
  static const std::map<std::string, FilterKind> kFilters = {
      {"none", FilterKind::None}, {"lp", FilterKind::LowPass}, {"hp", FilterKind::HighPass}, {"bp", FilterKind::BandPass}};
  const auto it = kFilters.find(text);
  return it == kFilters.end() ? std::nullopt : std::optional<FilterKind>(it->second);
}

using Setter = std::function<void(VoiceLayer&, double)>;

// Maps script keys to the fields they set. A new key also needs a look at InRange, where one that
// is not listed falls under the general limits of -100 to 100.
const std::map<std::string, Setter>& NumericFields() {
  static const std::map<std::string, Setter> fields = {
      {"freq", [](VoiceLayer& l, double v) { l.freq = v; }},
      {"ratio", [](VoiceLayer& l, double v) { l.ratio = v; }},
      {"pitch", [](VoiceLayer& l, double v) { l.pitch = v; }},
      {"pitchtime", [](VoiceLayer& l, double v) { l.pitchTime = v; }},
      {"glide", [](VoiceLayer& l, double v) { l.glide = v; }},
      {"phase", [](VoiceLayer& l, double v) { l.startPhase = v; }},
      {"detune", [](VoiceLayer& l, double v) { l.detuneCents = v; }},
      {"unison", [](VoiceLayer& l, double v) { l.unison = static_cast<int>(v); }},
      {"spread", [](VoiceLayer& l, double v) { l.spread = v; }},
      {"vibrato", [](VoiceLayer& l, double v) { l.vibratoCents = v; }},
      {"vibratorate", [](VoiceLayer& l, double v) { l.vibratoHz = v; }},
      {"attack", [](VoiceLayer& l, double v) { l.attack = v; }},
      {"swell", [](VoiceLayer& l, double v) { l.swell = v != 0.0; }},
      {"decay", [](VoiceLayer& l, double v) { l.decay = v; }},
      {"sustain", [](VoiceLayer& l, double v) { l.sustain = v; }},
      {"release", [](VoiceLayer& l, double v) { l.release = v; }},
      {"cutoff", [](VoiceLayer& l, double v) { l.cutoff = v; }},
      {"keytrack", [](VoiceLayer& l, double v) { l.keyTrack = v != 0.0; }},
      {"q", [](VoiceLayer& l, double v) { l.q = v; }},
      {"fenv", [](VoiceLayer& l, double v) { l.filterEnv = v; }},
      {"fdecay", [](VoiceLayer& l, double v) { l.filterDecay = v; }},
      {"cutoffglide", [](VoiceLayer& l, double v) { l.cutoffGlide = v; }},
      {"gain", [](VoiceLayer& l, double v) { l.gain = v; }},
      {"pan", [](VoiceLayer& l, double v) { l.pan = v; }},
      {"drive", [](VoiceLayer& l, double v) { l.drive = v; }},
      {"delay", [](VoiceLayer& l, double v) { l.delay = v; }},
      {"gate", [](VoiceLayer& l, double v) { l.gate = v; }},
  };
  return fields;
}

// Ranges that keep the renderer sane; a value outside is a script error.
bool InRange(const std::string& key, double v) {
  // Each test asks whether the value lies inside, so a NaN, which fails every comparison, is
  // refused too. The lower bound of 1 keeps at least one voice.
  if (key == "unison") return v >= 1 && v <= 8;
  if (key == "pan" || key == "spread") return v >= -1 && v <= 1;
  if (key == "phase") return v >= 0 && v < 1;
  if (key == "freq" || key == "cutoff") return v >= 0 && v <= 20000;
  if (key == "q") return v >= 0.3 && v <= 20;
  if (key == "delay" || key == "gate" || key == "attack" || key == "decay" || key == "release" ||
      key == "pitchtime" || key == "fdecay")
    return v >= 0 && v <= 16;
  // Zero is excluded here, unlike for the times above.
  if (key == "ratio" || key == "pitch" || key == "glide" || key == "cutoffglide") return v > 0 && v <= 64;
  // Catches the remaining keys, such as gain, sustain, detune, drive and fenv, as well as the
  // on/off keys swell and keytrack, where any value but 0 means on.
  return v >= -100 && v <= 100;
}

}  // namespace

void LayerOptions::ApplyField(VoiceLayer& layer, const std::string& key, const std::string& value,
                              ScriptReader& reader, int line) {
  // The two keys with words for values are handled before the numeric path, which would try to
  // read them as numbers.
  if (key == "wave") {
    const auto wave = ParseWave(value);
    if (wave) layer.wave = *wave;
    else reader.Error(line, "unknown wave '" + value + "' (sine, triangle, saw, square, noise)");
    return;
  }
  if (key == "filter") {
    const auto filter = ParseFilter(value);
    if (filter) layer.filter = *filter;
    else reader.Error(line, "unknown filter '" + value + "' (none, lp, hp, bp)");
    return;
  }
  // The key is looked up before the value is parsed, so a misspelt key is reported as unknown even
  // if its value is bad as well.
  const auto it = NumericFields().find(key);
  if (it == NumericFields().end()) {
    reader.Error(line, "unknown layer setting '" + key + "'");
    return;
  }
  const auto v = reader.Number(line, value, key);
  if (!v) return;
  // Must come before the setter, which does no checking. For unison it also bounds the cast to
  // int: 2.7 passes and becomes 2.
  if (!InRange(key, *v)) {
    reader.Error(line, key + "=" + value + " is out of range");
    return;
  }
  it->second(layer, *v);
}

bool LayerOptions::ApplyMacro(std::vector<VoiceLayer>& layers, const std::string& key, const std::string& value,
                              ScriptReader& reader, int line) {
  // Most entries scale, so the balance between layers survives: cutoff=2 turns 7500 and 10000 into
  // 15000 and 20000. Scaling leaves a field that is 0 at 0, and giving a macro twice compounds it.
  // Drive and glide replace the value in every layer, while delay is added, which keeps the
  // layers' offsets from each other.
  static const std::map<std::string, Setter> kMacros = {
      {"tune", [](VoiceLayer& l, double v) { l.freq *= v; }},
      {"decay", [](VoiceLayer& l, double v) { l.decay *= v; }},
      {"cutoff", [](VoiceLayer& l, double v) { l.cutoff *= v; }},
      {"attack", [](VoiceLayer& l, double v) { l.attack *= v; }},
      {"release", [](VoiceLayer& l, double v) { l.release *= v; }},
      {"drive", [](VoiceLayer& l, double v) { l.drive = v; }},
      {"detune", [](VoiceLayer& l, double v) { l.detuneCents *= v; }},
      {"fenv", [](VoiceLayer& l, double v) { l.filterEnv *= v; }},
      {"delay", [](VoiceLayer& l, double v) { l.delay += v; }},
      {"glide", [](VoiceLayer& l, double v) { l.glide = v; }},
  };
  // Sine layers are skipped as well as noise, so the bass keeps its sine sub and only its saw
  // changes.
  if (key == "wave") {
    const auto wave = ParseWave(value);
    if (!wave) {
      reader.Error(line, "unknown wave '" + value + "' (sine, triangle, saw, square, noise)");
      return true;
    }
    // Only the tonal layers change; noise layers stay noise.
    for (VoiceLayer& l : layers)
      if (l.wave != Wave::Noise && l.wave != Wave::Sine) l.wave = *wave;
    return true;
  }
  const auto it = kMacros.find(key);
  // The only false result. It tells the caller that the key is still unhandled, so nothing is
  // reported here.
  if (it == kMacros.end()) return false;
  const auto v = reader.Number(line, value, key);
  // True although nothing changed: the key was recognised, and false would make the caller treat
  // it as unknown.
  if (!v) return true;
  // One range serves all macros, and it is checked before the loop so that a refused value changes
  // no layer at all.
  if (*v < 0 || *v > 64) {
    reader.Error(line, key + "=" + value + " is out of range");
    return true;
  }
  for (VoiceLayer& l : layers) it->second(l, *v);
  return true;
}

}  // namespace bb::synth
