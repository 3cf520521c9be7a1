/*
 * Turns a stack of layers into one interleaved stereo buffer of floats. Render gives each layer
 * its own seed and calls RenderLayer, which adds its sound to the shared buffer and lengthens it
 * as needed, so layers mix by plain addition. Within a layer the signal goes through short blocks:
 * envelope and pitch values first, then the sum of the oscillators, then filter, drive and pan.
 * The envelope multiplies last, so filter and drive work on a signal that has not yet been faded.
 * Phases, envelope levels and filter memory carry over between blocks, so blocks must run in
 * order.
 */
#include "audio/synth/voice_renderer.h"

#include <algorithm>
#include <array>

#include "audio/synth/noise_source.h"
#include "audio/synth/synth_math.h"

namespace bb::synth {
namespace {

constexpr int kTableBits = 11;
constexpr int kTableSize = 1 << kTableBits;
// Phase is a 32-bit fraction of a cycle, so unsigned overflow is the wrap to the next cycle. This
// factor turns Hz into the step per sample: 441 Hz at rate 44100 is a hundredth of a cycle, a step
// of about 42949673.
constexpr double kPhaseScale = 4294967296.0 / kSampleRate;
constexpr float kSilent = 1e-3f;       // -60 dB: a fading layer ends here
constexpr double kMaxSeconds = 16.0;
// Filter coefficients are refreshed once per block of this many samples. A larger block costs less
// but moves the cutoff in coarser steps.
constexpr int kFilterBlock = 16;
constexpr int kMaxUnison = 8;
constexpr int kMaxVoices = 32;

// Built on the first call and shared afterwards. The extra last entry repeats the start of the
// cycle, so SineAt can read index + 1 at the end of the table without wrapping.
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
  // The top 11 bits pick the entry and the lower 21 bits give the position between two entries. A
  // quarter cycle, phase 0x40000000, gives index 512 with fraction 0, the peak of the sine.
  const std::uint32_t index = phase >> (32 - kTableBits);
  const float frac = static_cast<float>(phase & ((1u << (32 - kTableBits)) - 1)) * (1.0f / (1u << (32 - kTableBits)));
  return table[index] + (table[index + 1] - table[index]) * frac;
}

// Band-limited step correction for the saw and square.
float PolyBlep(float t, float dt) {
  // Only the sample just after a wrap and the one just before it are corrected. At t = 0 the
  // result is -1, which lifts a saw from -1 to 0, the middle of its jump.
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
  // The filter's memory, one pair per channel. Process updates it with each sample, so samples
  // must arrive in order and Set must have run first.
  float ic1 = 0, ic2 = 0;

  void Set(double cutoffHz, double q) {
    // The tangent grows without bound near half the sample rate, so the cutoff is held between 20
    // Hz and 45% of the rate.
    const double fc = std::clamp(cutoffHz, 20.0, kSampleRate * 0.45);
    const double g = SynthMath::Tan(kPi * fc / kSampleRate);
    // The floor on q avoids a division by zero and limits the damping to about 3.3.
    k = static_cast<float>(1.0 / std::max(q, 0.3));
    a1 = static_cast<float>(1.0 / (1.0 + g * (g + k)));
    a2 = static_cast<float>(g) * a1;
    a3 = static_cast<float>(g) * a2;
  }
  // Leaves ic1 and ic2 alone: each channel keeps its own history while the tangent is computed for
  // one of them only. Copying the memory too would put the left signal into the right channel.
  void CopyCoefficients(const StateVariableFilter& other) {
    a1 = other.a1;
    a2 = other.a2;
    a3 = other.a3;
    k = other.k;
  }
  float Process(float v0, FilterKind kind) {
    const float v3 = v0 - ic2;
    // v1 is the band-pass and v2 the low-pass output; the high-pass is what remains of the input
    // once both are taken out.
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

inline float Oscillate(Wave wave, std::uint32_t phase, std::uint32_t inc, NoiseSource& noise) {
  const float t = static_cast<float>(phase) * (1.0f / 4294967296.0f);
  const float dt = static_cast<float>(inc) * (1.0f / 4294967296.0f);
  switch (wave) {
    case Wave::Sine: return SineAt(phase);
    case Wave::Triangle: return 4.0f * (t < 0.5f ? t : 1.0f - t) - 1.0f;
    case Wave::Saw: return 2.0f * t - 1.0f - PolyBlep(t, dt);
    case Wave::Square: {
      // The square also jumps at half a cycle. Shifting the phase by half puts that jump at t2 =
      // 0, where PolyBlep can correct it with the opposite sign.
      const float t2 = t + 0.5f >= 1.0f ? t - 0.5f : t + 0.5f;
      return (t < 0.5f ? 1.0f : -1.0f) + PolyBlep(t, dt) - PolyBlep(t2, dt);
    }
    case Wave::Noise: return noise.Next();
  }
  return 0.0f;
}

// The wave is a template argument so that its choice can be settled once per block instead of once
// per sample. The phase is a reference and carries on into the next block, while `inc` is a local
// copy.
template <Wave W>
void OscillateRun(std::uint32_t& phase, std::uint32_t inc, double hz, NoiseSource& noise, const double* factor,
                  int count, float vl, float vr, float* left, float* right) {
  for (int i = 0; i < count; ++i) {
    // Without factors the step stays as it was passed in. The frequency is capped at 20000 Hz, and
    // the cast through a signed 64-bit integer keeps a negative product defined: it wraps to a
    // step that runs the phase backwards.
    if (factor) inc = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::min(hz * factor[i], 20000.0) * kPhaseScale));
    const float s = Oscillate(W, phase, inc, noise);
    phase += inc;
    left[i] += s * vl;
    right[i] += s * vr;
  }
}

template <typename V>
void OscillateBlock(Wave wave, V& vc, const double* factor, int count, float vl, float vr, float* left, float* right) {
  switch (wave) {
    case Wave::Sine: return OscillateRun<Wave::Sine>(vc.phase, vc.inc, vc.hz, vc.noise, factor, count, vl, vr, left, right);
    case Wave::Triangle:
      return OscillateRun<Wave::Triangle>(vc.phase, vc.inc, vc.hz, vc.noise, factor, count, vl, vr, left, right);
    case Wave::Saw: return OscillateRun<Wave::Saw>(vc.phase, vc.inc, vc.hz, vc.noise, factor, count, vl, vr, left, right);
    case Wave::Square:
      return OscillateRun<Wave::Square>(vc.phase, vc.inc, vc.hz, vc.noise, factor, count, vl, vr, left, right);
    case Wave::Noise: return OscillateRun<Wave::Noise>(vc.phase, vc.inc, vc.hz, vc.noise, factor, count, vl, vr, left, right);
  }
}

// Negative times count as zero. At rate 44100, 0.05 seconds is 2205 samples.
std::int64_t Samples(double seconds) { return std::max<std::int64_t>(0, SynthMath::Round(seconds * kSampleRate)); }

}  // namespace

void VoiceRenderer::PanGains(double pan, float& left, float& right) {
  // Maps -1..1 to a quarter circle, so the squares of both gains add up to 1. The centre gives
  // about 0.707 on each side.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi * 0.25;
  left = static_cast<float>(SynthMath::Cos(angle));
  right = static_cast<float>(SynthMath::Sin(angle));
}

std::vector<float> VoiceRenderer::Render(const std::vector<VoiceLayer>& layers, const NoteRequest& note) {
  std::vector<float> out;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    NoteRequest layerNote = note;
    // The layer's index goes into its seed, so two equal noise layers get seeds of their own.
    // Reordering the layers therefore changes those seeds too.
    layerNote.seed = MixSeed(note.seed, i);
    RenderLayer(layers[i], layerNote, out);
  }
  return out;
}

void VoiceRenderer::RenderLayer(const VoiceLayer& layer, const NoteRequest& note, std::vector<float>& out) {
  const int unison = std::clamp(layer.unison, 1, kMaxUnison);
  // A fixed-frequency layer plays once whatever the chord.
  std::vector<double> notes{layer.freq > 0.0 ? layer.freq : note.frequency * layer.ratio};
  if (layer.freq <= 0.0)
    for (double hz : note.chord) notes.push_back(hz * layer.ratio);
  // Voices beyond the array's size are dropped from the end of the note list: five notes with
  // unison 8 would need 40, so the fifth note is left out.
  const int voices = std::min(kMaxVoices, unison * static_cast<int>(notes.size()));
  // With key tracking the cutoff is a multiple of the first note, even for a chord: cutoff 4 at
  // 440 Hz gives 1760 Hz.
  const double cutoffBase = layer.keyTrack ? layer.cutoff * std::max(note.frequency, 20.0) : layer.cutoff;

  const std::int64_t offset = Samples(layer.delay);
  const std::int64_t gate = layer.gate > 0.0 ? Samples(layer.gate) : std::max<std::int64_t>(1, note.gateSamples);
  // At least one sample, because the envelope divides by the attack length.
  const std::int64_t attack = std::max<std::int64_t>(1, layer.swell ? gate : Samples(layer.attack));
  const auto sustain = static_cast<float>(layer.sustain);
  const std::int64_t limit = Samples(kMaxSeconds);

  const float decayK = static_cast<float>(SynthMath::DecayFactor(layer.decay));
  const float releaseK = static_cast<float>(SynthMath::DecayFactor(layer.release));
  const double pitchK = SynthMath::DecayFactor(layer.pitchTime);
  // The per-sample factor whose product over the gate equals `glide`: for glide 2 and 22050
  // samples it is the 22050th root of 2.
  const double glideK = layer.glide != 1.0 ? SynthMath::Pow(layer.glide, 1.0 / static_cast<double>(gate)) : 1.0;
  const double filterK = SynthMath::DecayFactor(layer.filterDecay);
  const double cutoffGlideK =
      layer.cutoffGlide != 1.0 ? SynthMath::Pow(layer.cutoffGlide, 1.0 / static_cast<double>(gate)) : 1.0;
  // Cents become a relative frequency change through ln 2 / 1200, close enough for small depths:
  // 50 cents is about 0.029.
  const double vibratoDepth = layer.vibratoCents * 0.69314718 / 1200.0;
  const auto vibratoInc = static_cast<std::uint32_t>(static_cast<std::int64_t>(layer.vibratoHz * kPhaseScale));
  const bool pitchMoves = layer.pitch != 1.0 || layer.glide != 1.0 || layer.vibratoCents != 0.0;
  const bool cutoffMoves = layer.filterEnv != 0.0 || layer.cutoffGlide != 1.0;

  // Each chord note's unison voices spread evenly over -1..1 of the detune and
  // of the pan spread. All voices share envelope and filter settings, so the
  // filter runs once per output channel on their sum, not once per voice.
  struct Voice {
    // The base frequency is kept beside `inc` because a moving pitch derives the step from it
    // afresh for each sample.
    double hz = 0.0;
    std::uint32_t phase = 0, inc = 0;
    float left = 1.0f, right = 1.0f;
    NoiseSource noise{0};
  };
  std::array<Voice, kMaxVoices> voice{};
  for (int v = 0; v < voices; ++v) {
    const int u = v % unison;
    // Unison 3 gives positions -1, 0 and 1. A single voice sits at 0, so neither detune nor spread
    // moves it.
    const double position = unison > 1 ? 2.0 * u / (unison - 1) - 1.0 : 0.0;
    Voice& vc = voice[static_cast<std::size_t>(v)];
    // Voices are grouped by note: with unison 2, voices 0 and 1 play the first note, 2 and 3 the
    // second.
    vc.hz = notes[static_cast<std::size_t>(v / unison)];
    if (layer.detuneCents != 0.0) vc.hz *= SynthMath::Pow(2.0, position * layer.detuneCents / 1200.0);
    vc.inc = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::min(vc.hz, 20000.0) * kPhaseScale));
    vc.noise.Seed(MixSeed(note.seed, static_cast<std::uint64_t>(v)));
    vc.phase = static_cast<std::uint32_t>(static_cast<std::int64_t>(layer.startPhase * 4294967296.0));
    // Stacked voices other than sines start at random phases instead of `startPhase`, so they do
    // not all begin on the same edge. The draw comes from the voice's own generator and so must
    // follow its seeding.
    if (unison > 1 && layer.wave != Wave::Sine) vc.phase = vc.noise.NextBits();
    PanGains(std::clamp(layer.pan + position * layer.spread, -1.0, 1.0), vc.left, vc.right);
  }
  const float monoLeft = voice[0].left, monoRight = voice[0].right;
  // Only unison is levelled out. The notes of a chord add up, so a chord is louder than one of its
  // notes.
  const float amp = static_cast<float>(layer.gain / unison) * note.velocity;
  const float driveIn = static_cast<float>(1.0 + 3.0 * layer.drive);
  // Scales the drive so that a full-scale input of 1 still comes out as 1, whatever the amount.
  const float driveOut = layer.drive > 0.0 ? 1.0f / SynthMath::SoftClip(driveIn) : 1.0f;

  // Room for the whole layer up front: the envelope ends by -60 dB after about
  // seven time constants of its decay or release.
  const double tail = 7.0 * (layer.sustain > 0.0 ? layer.release : layer.decay);
  // An estimate for sizing the buffer, not the place where the layer ends. A layer that outlasts
  // it is caught by the growth check in the loop.
  const std::int64_t bound =
      std::min(limit, (layer.sustain > 0.0 ? std::max(gate, attack) : attack) + Samples(tail) + 64);
  if (out.size() < static_cast<std::size_t>(2 * (offset + bound)))
    out.resize(static_cast<std::size_t>(2 * (offset + bound)), 0.0f);

  std::uint32_t vibratoPhase = 0;
  double pitchEnv = 1.0, glideFactor = 1.0, filterEnv = 1.0, cutoffGlide = 1.0;
  float level = 0.0f;
  StateVariableFilter svfLeft, svfRight;
  // Starts at the top of the filter envelope. Where the cutoff does not move, `filterEnv` is 0 and
  // these coefficients serve the whole layer.
  svfLeft.Set(cutoffBase * (1.0 + layer.filterEnv), layer.q);
  svfRight = svfLeft;

  // Blocks of kFilterBlock samples: control values first, then each voice's
  // oscillator over the block, then the filter over the block.
  std::array<float, kFilterBlock> env{}, left{}, right{};
  std::array<double, kFilterBlock> factor{};
  bool ended = false;
  const bool oneShot = layer.sustain <= 0.0;
  for (std::int64_t block = 0; block < limit && !ended; block += kFilterBlock) {
    const int count = static_cast<int>(std::min<std::int64_t>(kFilterBlock, limit - block));
    const std::int64_t last = block + count;
    // Envelope. Layers without sustain are one-shots: they ignore the gate.
    // Most blocks lie inside one stage and take its loop; the rest go sample
    // by sample.
    if (block >= attack && oneShot) {
      for (int i = 0; i < count; ++i) env[static_cast<std::size_t>(i)] = (level *= decayK) * amp;
    } else if (block >= attack && last <= gate) {
      for (int i = 0; i < count; ++i) {
        level = sustain + (level - sustain) * decayK;
        env[static_cast<std::size_t>(i)] = level * amp;
      }
    } else if (block >= attack && block >= gate) {
      for (int i = 0; i < count; ++i) env[static_cast<std::size_t>(i)] = (level *= releaseK) * amp;
    } else {
      // Taken by blocks that contain a stage change. With an attack of 44 samples, the block from
      // 32 to 47 rises for twelve samples and then decays. The attack is tested first, so it
      // completes even if the gate is shorter, and the release then starts from full level.
      for (int i = 0; i < count; ++i) {
        const std::int64_t n = block + i;
        if (n < attack) level = static_cast<float>(n + 1) / static_cast<float>(attack);
        else if (oneShot) level *= decayK;
        else if (n < gate) level = sustain + (level - sustain) * decayK;
        else level *= releaseK;
        env[static_cast<std::size_t>(i)] = level * amp;
      }
    }
    // The layer ends with the block in which it has faded below the floor.
    ended = last > attack && level < kSilent && (oneShot || last >= gate);
    if (pitchMoves) {
      for (int i = 0; i < count; ++i) {
        // Read before the envelope advances, so the first sample gets the whole `pitch` factor.
        // With pitch 4 and the envelope down to 0.5 the frequency is at 2.5 times its value.
        double f = (1.0 + (layer.pitch - 1.0) * pitchEnv) * glideFactor;
        pitchEnv *= pitchK;
        // The glide stops with the gate, so the release holds the pitch it has reached.
        if (block + i < gate) glideFactor *= glideK;
        if (vibratoDepth != 0.0) {
          // Vibrato fades in over the first quarter second, 11025 samples, so the onset of the
          // note stays in tune.
          const double depth = vibratoDepth * std::min(1.0, static_cast<double>(block + i) / (0.25 * kSampleRate));
          f *= 1.0 + depth * SineAt(vibratoPhase);
          vibratoPhase += vibratoInc;
        }
        factor[static_cast<std::size_t>(i)] = f;
      }
    }
    if (count == 0) break;

    left.fill(0.0f);
    right.fill(0.0f);
    for (int v = 0; v < voices; ++v) {
      Voice& vc = voice[static_cast<std::size_t>(v)];
      // A single voice is rendered at unit gain into the left buffer alone. It then needs one
      // filter instead of two, and its pan is applied after the drive.
      const float vl = voices == 1 ? 1.0f : vc.left, vr = voices == 1 ? 0.0f : vc.right;
      OscillateBlock(layer.wave, vc, pitchMoves ? factor.data() : nullptr, count, vl, vr, left.data(), right.data());
    }

    if (layer.filter != FilterKind::None) {
      if (cutoffMoves) {
        // The cutoff is taken at the start of the block and holds for all its samples.
        svfLeft.Set(cutoffBase * (1.0 + layer.filterEnv * filterEnv) * cutoffGlide, layer.q);
        svfRight.CopyCoefficients(svfLeft);
        // The envelopes still advance sample by sample, so their timing does not depend on the
        // block size.
        for (int i = 0; i < count; ++i) {
          filterEnv *= filterK;
          if (block + i < gate) cutoffGlide *= cutoffGlideK;
        }
      }
      if (voices == 1) {
        for (int i = 0; i < count; ++i) left[i] = svfLeft.Process(left[i], layer.filter);
      } else {
        for (int i = 0; i < count; ++i) {
          left[i] = svfLeft.Process(left[i], layer.filter);
          right[i] = svfRight.Process(right[i], layer.filter);
        }
      }
    }
    if (layer.drive > 0.0) {
      for (int i = 0; i < count; ++i) {
        left[i] = SynthMath::SoftClip(left[i] * driveIn) * driveOut;
        right[i] = SynthMath::SoftClip(right[i] * driveIn) * driveOut;
      }
    }
    if (voices == 1) {
      for (int i = 0; i < count; ++i) {
        // The right channel must be filled before the left one is scaled, since both come from the
        // same unpanned signal.
        right[i] = left[i] * monoRight;
        left[i] *= monoLeft;
      }
    }

    const auto index = static_cast<std::size_t>(2 * (offset + block));
    // Makes room for a whole block plus spare, so that a long layer does not reallocate with each
    // block.
    if (out.size() < index + 2 * kFilterBlock) out.resize(index + 2 * kFilterBlock + kSampleRate / 2, 0.0f);
    float* o = out.data() + index;
    for (int i = 0; i < count; ++i) {
      // Adding rather than storing keeps the layers already mixed. The sum is not limited here and
      // can exceed 1.
      o[2 * i] += left[i] * env[i];
      o[2 * i + 1] += right[i] * env[i];
    }
  }
  // Trailing room from the growth policy is trimmed to the last written frame.
  while (out.size() >= 2 && out[out.size() - 1] == 0.0f && out[out.size() - 2] == 0.0f) out.resize(out.size() - 2);
}

}  // namespace bb::synth
