#include "audio/synth/song_renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "audio/synth/master_bus.h"
#include "audio/synth/noise_source.h"
#include "audio/synth/sequencer.h"
#include "audio/synth/synth_math.h"
#include "audio/synth/voice_renderer.h"

namespace bb::synth {
namespace {

// A note's last stretch below -54 dB of its own peak is inaudible under the
// mix; cutting it saves mixing time and memory.
void TrimTail(std::vector<float>& stereo) {
  float peak = 0.0f;
  for (float s : stereo) peak = std::max(peak, std::fabs(s));
  const float floor = peak * 0.002f;
  std::size_t frames = stereo.size() / 2;
  while (frames > 0 && std::fabs(stereo[2 * frames - 1]) < floor && std::fabs(stereo[2 * frames - 2]) < floor) --frames;
  stereo.resize(2 * frames);
}

// Songs repeat their notes: each distinct note is rendered once and mixed in
// wherever it plays.
class NoteCache {
 public:
  explicit NoteCache(const Song& song) : song_(song) {}

  const std::vector<float>& Get(const NoteEvent& e) {
    const Instrument& instrument = song_.instruments[static_cast<std::size_t>(e.instrument)];
    // One-shots sound the same whatever the gate: leave it out of the key.
    const bool gated = std::any_of(instrument.layers.begin(), instrument.layers.end(),
                                   [](const VoiceLayer& l) { return l.sustain > 0.0 || l.swell; });
    const Key key{e.instrument, e.midi, gated ? e.gate : 0, static_cast<int>(e.velocity * 1000.0f + 0.5f), e.variant};
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    NoteRequest note;
    note.gateSamples = e.gate;
    note.velocity = e.velocity;
    note.seed = MixSeed(MixSeed(song_.seed, static_cast<std::uint64_t>(e.instrument)), static_cast<std::uint64_t>(e.variant));
    if (!e.midi.empty()) note.frequency = SynthMath::NoteHz(e.midi[0]);
    for (std::size_t i = 1; i < e.midi.size(); ++i) note.chord.push_back(SynthMath::NoteHz(e.midi[i]));
    // A chord is rendered and cached whole, so it is also mixed in as one buffer.
    std::vector<float> rendered = VoiceRenderer::Render(instrument.layers, note);
    TrimTail(rendered);
    return cache_.emplace(key, std::move(rendered)).first->second;
  }

 private:
  using Key = std::tuple<int, std::vector<int>, std::int64_t, int, int>;
  const Song& song_;
  std::map<Key, std::vector<float>> cache_;
};

// out[i] += in[i] x gains of its channel, for `frames` stereo frames. Written
// four frames at a time so the compiler turns it into vector instructions.
void AddScaled(float* __restrict out, const float* __restrict in, std::int64_t frames, float left, float right) {
  std::int64_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    float* o = out + 2 * i;
    const float* s = in + 2 * i;
    o[0] += s[0] * left;
    o[1] += s[1] * right;
    o[2] += s[2] * left;
    o[3] += s[3] * right;
    o[4] += s[4] * left;
    o[5] += s[5] * right;
    o[6] += s[6] * left;
    o[7] += s[7] * right;
  }
  for (; i < frames; ++i) {
    out[2 * i] += in[2 * i] * left;
    out[2 * i + 1] += in[2 * i + 1] * right;
  }
}

// Adds the mono sum of a stereo run, x gains, to a mono bus.
void AddMono(float* __restrict out, const float* __restrict in, std::int64_t frames, float left, float right) {
  for (std::int64_t i = 0; i < frames; ++i) out[i] += in[2 * i] * left + in[2 * i + 1] * right;
}

// Adds a note to the dry bus and, scaled by `send`, to the (mono) echo bus.
void MixInto(std::vector<float>& dry, std::vector<float>& echo, const std::vector<float>& note, std::int64_t start,
             float left, float right, float send, bool wrap) {
  const auto busFrames = static_cast<std::int64_t>(dry.size() / 2);
  const auto noteFrames = static_cast<std::int64_t>(note.size() / 2);
  if (busFrames == 0) return;
  std::int64_t n = 0;
  while (n < noteFrames) {
    std::int64_t at = start + n;
    if (at >= busFrames) {
      if (!wrap) return;
      at %= busFrames;
    }
    const std::int64_t run = std::min(noteFrames - n, busFrames - at);
    AddScaled(dry.data() + 2 * at, note.data() + 2 * n, run, left, right);
    if (send > 0.0f) AddMono(echo.data() + at, note.data() + 2 * n, run, left * send * 0.5f, right * send * 0.5f);
    n += run;
  }
}

// Ping-pong echo of three quarters of a beat with a darkening feedback path,
// fed from the mono send bus.
void Echo(const std::vector<float>& send, std::vector<float>& dry, std::int64_t delayFrames, bool loop) {
  if (delayFrames <= 0 || send.empty()) return;
  const auto d = static_cast<std::size_t>(delayFrames);
  std::vector<float> lineL(d, 0.0f), lineR(d, 0.0f);
  std::size_t pos = 0;
  float lpL = 0.0f, lpR = 0.0f;
  const float feedback = 0.38f, wet = 0.55f, damp = 0.35f;
  const std::size_t frames = send.size();
  // A loop runs the echo once to fill the lines, so its start hears the end.
  for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
    for (std::size_t f = 0; f < frames; ++f) {
      const float outL = lineL[pos], outR = lineR[pos];
      lpL += (outL - lpL) * (1.0f - damp);
      lpR += (outR - lpR) * (1.0f - damp);
      const float in = send[f];
      lineL[pos] = in + lpR * feedback;
      lineR[pos] = lpL * feedback;
      if (++pos == d) pos = 0;
      if (pass == 1) {
        dry[2 * f] += outL * wet;
        dry[2 * f + 1] += outR * wet;
      }
    }
  }
}

void FadeOut(std::vector<float>& stereo, std::size_t frames) {
  const std::size_t total = stereo.size() / 2;
  frames = std::min(frames, total);
  for (std::size_t i = 0; i < frames; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(frames);
    const std::size_t f = total - 1 - i;
    stereo[2 * f] *= g;
    stereo[2 * f + 1] *= g;
  }
}

}  // namespace

PcmBuffer SongRenderer::Render(const Song& song, const RenderOptions& options) {
  PcmBuffer out;
  out.name = song.title;
  const auto frames = static_cast<std::size_t>(song.LengthSamples());
  out.samples.assign(2 * frames, 0.0f);
  std::vector<float> send(frames, 0.0f);  // the echo's input is mono
  bool anySend = false;

  NoteCache cache(song);
  // Mixed in time order, so the part of the bus being written stays in cache.
  std::vector<NoteEvent> events = Sequencer::Schedule(song);
  std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
  for (const NoteEvent& e : events) {
    const Instrument& instrument = song.instruments[static_cast<std::size_t>(e.instrument)];
    const std::vector<float>& note = cache.Get(e);
    float left = 1.0f, right = 1.0f;
    VoiceRenderer::PanGains(instrument.pan, left, right);
    // Centre pan gives 0.707 on each side; scale it back to unity.
    const float gain = static_cast<float>(instrument.gain) * song.patterns[static_cast<std::size_t>(e.pattern)].gain * 1.41421356f;
    MixInto(out.samples, send, note, e.start, left * gain, right * gain, static_cast<float>(instrument.send), song.loop);
    anySend = anySend || instrument.send > 0.0;
  }
  if (anySend) Echo(send, out.samples, song.SampleAt(3, 4), song.loop);
  if (!options.master) return out;
  MasterSettings master;
  master.loop = song.loop;
  const MasterReport report = MasterBus::Process(out.samples, master);
  if (options.report) *options.report = report;
  if (!song.loop) FadeOut(out.samples, kSampleRate / 50);
  return out;
}

}  // namespace bb::synth
