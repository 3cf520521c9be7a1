#include "audio/synth/voice_renderer.h"

#include <algorithm>
#include <array>

#include "audio/synth/noise_source.h"
#include "audio/synth/synth_math.h"

namespace bb::synth {
namespace {

constexpr int kTableBits = 11;
constexpr int kTableSize = 1 << kTableBits;
constexpr double kPhaseScale = 4294967296.0 / kSampleRate;
constexpr float kSilent = 1e-3f;       // -60 dB: a fading layer ends here
constexpr double kMaxSeconds = 16.0;
constexpr int kFilterBlock = 16;

const std::array<float, kTableSize + 1>& SineTable() {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i) t[i] = static_cast<float>(SynthMath::Sin(2.0 * kPi * i / kTableSize));
    return t;
  }();
  return table;
}

float SineAt(std::uint32_t phase) {
  const auto& table = SineTable();
  const std::uint32_t index = phase >> (32 - kTableBits);
  const float frac = static_cast<float>(phase & ((1u << (32 - kTableBits)) - 1)) * (1.0f / (1u << (32 - kTableBits)));
  return table[index] + (table[index + 1] - table[index]) * frac;
}

// Band-limited step correction for the saw and square.
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// Topology-preserving state-variable filter: stays stable while its cutoff moves.
struct StateVariableFilter {
  float a1 = 0, a2 = 0, a3 = 0, k = 1.4142f;
  float ic1 = 0, ic2 = 0;

  void Set(double cutoffHz, double q) {
    const double fc = std::clamp(cutoffHz, 20.0, kSampleRate * 0.45);
    const double g = SynthMath::Tan(kPi * fc / kSampleRate);
    k = static_cast<float>(1.0 / std::max(q, 0.3));
    a1 = static_cast<float>(1.0 / (1.0 + g * (g + k)));
    a2 = static_cast<float>(g) * a1;
    a3 = static_cast<float>(g) * a2;
  }
  float Process(float v0, FilterKind kind) {
    const float v3 = v0 - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    switch (kind) {
      case FilterKind::LowPass: return v2;
      case FilterKind::HighPass: return v0 - k * v1 - v2;
      case FilterKind::BandPass: return v1 * k;
      case FilterKind::None: break;
    }
    return v0;
  }
};

std::int64_t Samples(double seconds) { return std::max<std::int64_t>(0, SynthMath::Round(seconds * kSampleRate)); }

}  // namespace

void VoiceRenderer::PanGains(double pan, float& left, float& right) {
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi * 0.25;
  left = static_cast<float>(SynthMath::Cos(angle));
  right = static_cast<float>(SynthMath::Sin(angle));
}

std::vector<float> VoiceRenderer::Render(const std::vector<VoiceLayer>& layers, const NoteRequest& note) {
  std::vector<float> out;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    NoteRequest layerNote = note;
    layerNote.seed = MixSeed(note.seed, i);
    for (int v = 0; v < std::max(1, layers[i].unison); ++v) RenderLayer(layers[i], layerNote, v, out);
  }
  return out;
}

void VoiceRenderer::RenderLayer(const VoiceLayer& layer, const NoteRequest& note, int voice,
                                std::vector<float>& out) {
  const int voices = std::max(1, layer.unison);
  // Unison voices spread evenly over -1..1 of the detune and the pan spread.
  const double position = voices > 1 ? 2.0 * voice / (voices - 1) - 1.0 : 0.0;
  double baseHz = layer.freq > 0.0 ? layer.freq : note.frequency * layer.ratio;
  if (layer.detuneCents != 0.0) baseHz *= SynthMath::Pow(2.0, position * layer.detuneCents / 1200.0);
  const double cutoffBase = layer.keyTrack ? layer.cutoff * std::max(note.frequency, 20.0) : layer.cutoff;

  const std::int64_t offset = Samples(layer.delay);
  const std::int64_t gate = layer.gate > 0.0 ? Samples(layer.gate) : std::max<std::int64_t>(1, note.gateSamples);
  const std::int64_t attack = std::max<std::int64_t>(1, layer.swell ? gate : Samples(layer.attack));
  const auto sustain = static_cast<float>(layer.sustain);
  const std::int64_t limit = Samples(kMaxSeconds);

  const float decayK = static_cast<float>(SynthMath::DecayFactor(layer.decay));
  const float releaseK = static_cast<float>(SynthMath::DecayFactor(layer.release));
  const double pitchK = SynthMath::DecayFactor(layer.pitchTime);
  const double glideK = layer.glide != 1.0 ? SynthMath::Pow(layer.glide, 1.0 / static_cast<double>(gate)) : 1.0;
  const double filterK = SynthMath::DecayFactor(layer.filterDecay);
  const double cutoffGlideK =
      layer.cutoffGlide != 1.0 ? SynthMath::Pow(layer.cutoffGlide, 1.0 / static_cast<double>(gate)) : 1.0;
  const double vibratoDepth = layer.vibratoCents * 0.69314718 / 1200.0;
  const auto vibratoInc = static_cast<std::uint32_t>(static_cast<std::int64_t>(layer.vibratoHz * kPhaseScale));

  float panL = 1.0f, panR = 1.0f;
  PanGains(std::clamp(layer.pan + position * layer.spread, -1.0, 1.0), panL, panR);
  const float amp = static_cast<float>(layer.gain / std::max(1, voices)) * note.velocity;
  const float driveIn = static_cast<float>(1.0 + 3.0 * layer.drive);
  const float driveOut = layer.drive > 0.0 ? 1.0f / SynthMath::SoftClip(driveIn) : 1.0f;

  // Room for the whole layer up front: the envelope ends by -60 dB after about
  // seven time constants of its decay or release.
  const double tail = 7.0 * (layer.sustain > 0.0 ? layer.release : layer.decay);
  const std::int64_t bound =
      std::min(limit, (layer.sustain > 0.0 ? std::max(gate, attack) : attack) + Samples(tail) + 64);
  if (out.size() < static_cast<std::size_t>(2 * (offset + bound))) out.resize(static_cast<std::size_t>(2 * (offset + bound)), 0.0f);

  NoiseSource noise(MixSeed(note.seed, static_cast<std::uint64_t>(voice)));
  std::uint32_t phase = static_cast<std::uint32_t>(static_cast<std::int64_t>(layer.startPhase * 4294967296.0));
  if (voices > 1 && layer.wave != Wave::Sine) phase = noise.NextBits();
  std::uint32_t vibratoPhase = 0;
  double pitchEnv = 1.0, glideFactor = 1.0, filterEnv = 1.0, cutoffGlide = 1.0;
  float level = 0.0f;
  StateVariableFilter svf;
  svf.Set(cutoffBase * (1.0 + layer.filterEnv), layer.q);
  const bool pitchMoves = layer.pitch != 1.0 || layer.glide != 1.0 || layer.vibratoCents != 0.0;
  const bool cutoffMoves = layer.filterEnv != 0.0 || layer.cutoffGlide != 1.0;
  auto inc = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::min(baseHz, 20000.0) * kPhaseScale));

  for (std::int64_t n = 0; n < limit; ++n) {
    // Envelope. Layers without sustain are one-shots: they ignore the gate.
    if (n < attack) {
      level = static_cast<float>(n + 1) / static_cast<float>(attack);
    } else if (layer.sustain <= 0.0) {
      level *= decayK;
    } else if (n < gate) {
      level = sustain + (level - sustain) * decayK;
    } else {
      level *= releaseK;
    }
    if (n >= attack && level < kSilent && (n >= gate || layer.sustain <= 0.0)) break;

    // Oscillator.
    if (pitchMoves) {
      double hz = baseHz * (1.0 + (layer.pitch - 1.0) * pitchEnv) * glideFactor;
      pitchEnv *= pitchK;
      if (n < gate) glideFactor *= glideK;
      if (vibratoDepth != 0.0) {
        const double depth = vibratoDepth * std::min(1.0, static_cast<double>(n) / (0.25 * kSampleRate));
        hz *= 1.0 + depth * SineAt(vibratoPhase);
        vibratoPhase += vibratoInc;
      }
      inc = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::min(hz, 20000.0) * kPhaseScale));
    }
    const float t = static_cast<float>(phase) * (1.0f / 4294967296.0f);
    const float dt = static_cast<float>(inc) * (1.0f / 4294967296.0f);
    float s = 0.0f;
    switch (layer.wave) {
      case Wave::Sine: s = SineAt(phase); break;
      case Wave::Triangle: s = 4.0f * (t < 0.5f ? t : 1.0f - t) - 1.0f; break;
      case Wave::Saw: s = 2.0f * t - 1.0f - PolyBlep(t, dt); break;
      case Wave::Square: {
        const float t2 = t + 0.5f >= 1.0f ? t - 0.5f : t + 0.5f;
        s = (t < 0.5f ? 1.0f : -1.0f) + PolyBlep(t, dt) - PolyBlep(t2, dt);
        break;
      }
      case Wave::Noise: s = noise.Next(); break;
    }
    phase += inc;

    // Filter.
    if (layer.filter != FilterKind::None) {
      if (cutoffMoves) {
        if (n % kFilterBlock == 0) svf.Set(cutoffBase * (1.0 + layer.filterEnv * filterEnv) * cutoffGlide, layer.q);
        filterEnv *= filterK;
        if (n < gate) cutoffGlide *= cutoffGlideK;
      }
      s = svf.Process(s, layer.filter);
    }
    if (layer.drive > 0.0) s = SynthMath::SoftClip(s * driveIn) * driveOut;

    const float v = s * level * amp;
    const auto index = static_cast<std::size_t>(2 * (offset + n));
    if (out.size() < index + 2) out.resize(index + 2 + kSampleRate / 4, 0.0f);
    out[index] += v * panL;
    out[index + 1] += v * panR;
  }
  // Trailing room from the growth policy is trimmed to the last written frame.
  while (out.size() >= 2 && out[out.size() - 1] == 0.0f && out[out.size() - 2] == 0.0f) out.resize(out.size() - 2);
}

}  // namespace bb::synth
