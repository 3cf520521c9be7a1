/*
 * Parses sound scripts into layered effects and renders an effect to a finished stereo clip. A
 * sound line opens an effect and the layer lines below it add to the newest one, either from
 * explicit fields or from a preset whose layers are adjusted and copied in. Pitches are settled
 * during parsing, so rendering needs only the layers, a gate length and a seed. As with songs,
 * errors accumulate and a single one empties the result.
 */
#include "audio/synth/sound_script.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "audio/synth/instrument_presets.h"
#include "audio/synth/layer_options.h"
#include "audio/synth/master_bus.h"
#include "audio/synth/music_theory.h"
#include "audio/synth/noise_source.h"
#include "audio/synth/script_reader.h"
#include "audio/synth/synth_math.h"
#include "audio/synth/voice_renderer.h"
#include "platform/files.h"
#include "platform/log.h"

namespace bb::synth {
namespace {

// The seed depends on the name alone, so adding or reordering sounds leaves the noise of the
// others as it was, while renaming one changes it. Reading bytes as unsigned char keeps values
// above 127 from sign-extending into the high bits, and the multiplication wraps modulo 2^64.
std::uint64_t NameSeed(const std::string& name) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
  return h;
}

void StartSound(ScriptReader& reader, const ScriptLine& line, std::vector<SoundEffect>& sounds,
                std::set<std::string>& names) {
  if (line.words.size() != 2) return reader.Error(line.number, "expected: sound NAME [length=S] [gain=G]");
  SoundEffect sound;
  sound.name = line.words[1];
  // A duplicate is reported but still added, so the layer lines below it have their own sound to
  // go to.
  if (!names.insert(sound.name).second) reader.Error(line.number, "sound '" + sound.name + "' is defined twice");
  sound.seed = NameSeed(sound.name);
  for (const auto& [key, value] : line.options) {
    const auto v = reader.Number(line.number, value, key);
    if (!v) continue;
    // The valid cases come first, so a known key that reaches the third branch must be out of
    // range: length=20 fails both tests above it and is reported there.
    if (key == "length" && *v > 0 && *v <= 16) sound.length = *v;
    else if (key == "gain" && *v > 0 && *v <= 1) sound.gain = *v;
    else if (key == "length" || key == "gain") reader.Error(line.number, key + "=" + value + " is out of range");
    else reader.Error(line.number, "unknown sound setting '" + key + "'");
  }
  sounds.push_back(std::move(sound));
}

void AddLayer(ScriptReader& reader, const ScriptLine& line, SoundEffect& sound) {
  if (line.words.size() != 1) return reader.Error(line.number, "expected: layer setting=value ...");
  std::string preset, note;
  // Options may come in any order, so preset and note are collected before deciding how to treat
  // the rest.
  for (const auto& [key, value] : line.options) {
    if (key == "preset") preset = value;
    if (key == "note") note = value;
  }
  if (preset.empty()) {
    if (!note.empty()) reader.Error(line.number, "note= needs a preset= instrument");
    VoiceLayer layer;
    for (const auto& [key, value] : line.options) LayerOptions::ApplyField(layer, key, value, reader, line.number);
    // No note can supply a pitch on this path, so a tone must bring its own frequency; noise has
    // none to set.
    if (layer.freq <= 0.0 && layer.wave != Wave::Noise) reader.Error(line.number, "a tone layer needs freq=");
    sound.layers.push_back(layer);
    return;
  }
  auto instrument = InstrumentPresets::Make(preset);
  if (!instrument) return reader.Error(line.number, "unknown preset '" + preset + "'");
  if (instrument->pitched) {
    if (note.empty()) return reader.Error(line.number, "preset '" + preset + "' is pitched and needs note=");
    const auto midi = MusicTheory::NoteNumber(note);
    if (!midi) return reader.Error(line.number, "unknown note '" + note + "'");
    // Layers with a fixed frequency keep it and the others follow the note: MIDI note 69 with a
    // ratio of 2 gives 880 Hz.
    for (VoiceLayer& l : instrument->layers)
      if (l.freq <= 0.0) l.freq = SynthMath::NoteHz(*midi) * l.ratio;
  }
  for (const auto& [key, value] : line.options) {
    if (key == "preset" || key == "note") continue;
    if (key == "gain" || key == "pan") {
      const auto v = reader.Number(line.number, value, key);
      if (!v) continue;
      if ((key == "gain" && (*v < 0 || *v > 4)) || (key == "pan" && (*v < -1 || *v > 1))) {
        reader.Error(line.number, key + "=" + value + " is out of range");
        continue;
      }
      // gain scales the layers and so keeps their balance: 0.8 and 0.2 with gain=0.5 become 0.4
      // and 0.1. pan replaces the value, which puts the whole preset in one place.
      for (VoiceLayer& l : instrument->layers) (key == "gain" ? l.gain : l.pan) = key == "gain" ? l.gain * *v : *v;
      continue;
    }
    if (!LayerOptions::ApplyMacro(instrument->layers, key, value, reader, line.number))
      reader.Error(line.number, "unknown preset setting '" + key + "'");
  }
  sound.layers.insert(sound.layers.end(), instrument->layers.begin(), instrument->layers.end());
}

// Cuts the clip where it stays below -60 dBFS for good, with a 5 ms fade, so
// decays that are long on paper do not make long clips.
void TrimTail(std::vector<float>& stereo) {
  // Samples are interleaved, so frame f occupies 2f and 2f + 1. The search keeps at least one
  // frame of a silent clip.
  std::size_t frames = stereo.size() / 2;
  while (frames > 1 && std::fabs(stereo[2 * frames - 1]) < 1e-3f && std::fabs(stereo[2 * frames - 2]) < 1e-3f) --frames;
  // 44100 / 200 is 220 frames. Limiting the fade to the frames kept prevents the index in the loop
  // below from running under zero in very short clips.
  const std::size_t fade = std::min<std::size_t>(frames, kSampleRate / 200);
  // The fade is laid over quiet frames after the last audible one where the clip has them: with
  // 4000 frames kept out of 10000, the clip ends at 4220. If there is no room, the fade falls on
  // the audible end.
  frames = std::min(stereo.size() / 2, frames + fade);
  stereo.resize(2 * frames);
  // Runs backwards from the last frame, which gets gain 0, up to 219/220 at the start of a full
  // fade.
  for (std::size_t i = 0; i < fade; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    stereo[2 * (frames - 1 - i)] *= g;
    stereo[2 * (frames - 1 - i) + 1] *= g;
  }
}

}  // namespace

SoundParse SoundScript::Parse(std::string_view text, const std::string& fileName) {
  ScriptReader reader(text, fileName);
  SoundParse result;
  std::set<std::string> names;
  for (const ScriptLine& line : reader.Lines()) {
    const std::string& command = line.all[0];
    if (command == "sound") {
      StartSound(reader, line, result.sounds, names);
    } else if (command == "layer") {
      if (result.sounds.empty()) reader.Error(line.number, "layer before any sound");
      else AddLayer(reader, line, result.sounds.back());
    } else {
      reader.Error(line.number, "unknown command '" + command + "'");
    }
  }
  // This has to wait for the end of the script, since layers follow their sound. A sound can only
  // exist if there was a line, so back() is valid here.
  for (const SoundEffect& sound : result.sounds)
    if (sound.layers.empty()) reader.Error(reader.Lines().back().number, "sound '" + sound.name + "' has no layers");
  if (reader.Lines().empty()) reader.Error(1, "the file holds no sounds");
  result.errors = reader.Errors();
  if (!result.errors.empty()) result.sounds.clear();
  return result;
}

SoundParse SoundScript::Load(const std::filesystem::path& path) {
  const auto text = platform::Files::ReadText(path);
  SoundParse result;
  if (!text) result.errors.push_back(path.string() + ": cannot be read");
  else result = Parse(*text, path.string());
  for (const std::string& error : result.errors) platform::Log::Error(error);
  return result;
}

PcmBuffer SoundScript::Render(const SoundEffect& sound) {
  NoteRequest note;
  // The default length of 0.25 s gives a gate of 11025 samples. No pitch is set on the request,
  // because AddLayer has already put it into the layers.
  note.gateSamples = SynthMath::Round(sound.length * kSampleRate);
  note.seed = sound.seed;
  PcmBuffer out;
  out.name = sound.name;
  out.samples = VoiceRenderer::Render(sound.layers, note);
  // One silent frame stands in for an empty result, so the steps below and the caller get at least
  // one stereo frame.
  if (out.samples.empty()) out.samples.assign(2, 0.0f);
  MasterSettings master;
  master.normalizeByPeak = true;
  // The peak follows the sound's gain: 0.5 gives 0.4455. As the parser limits gain to 1, a parsed
  // sound aims no higher than 0.891.
  master.peakLevel = 0.891 * sound.gain;
  MasterBus::Process(out.samples, master);
  // Trimming comes after mastering because its threshold is absolute and has to be measured at the
  // final level.
  TrimTail(out.samples);
  return out;
}

}  // namespace bb::synth
