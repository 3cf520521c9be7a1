/*
 * Walks sections, their pattern uses and then steps, and emits one event per note, chord or hit.
 * Positions are counted in steps from the section's start and become samples through the song's
 * beat grid. Events come out in that walking order, not by time, so overlapping patterns leave
 * their starts unsorted and SongRenderer sorts them before mixing.
 */
#include "audio/synth/sequencer.h"

#include <algorithm>

namespace bb::synth {
namespace {

float DrumVelocity(char c) {
  if (c == 'x') return 1.0f;
  if (c == 'o') return 0.65f;
  if (c == 'g') return 0.35f;
  // Digits scale linearly: '9' is full velocity, '3' a third.
  return static_cast<float>(c - '0') / 9.0f;
}

}  // namespace

std::vector<NoteEvent> Sequencer::Schedule(const Song& song) {
  std::vector<NoteEvent> events;
  // Counts hits per instrument across the whole song, so variations keep cycling from one pattern
  // or section to the next.
  std::vector<int> hits(song.instruments.size(), 0);
  for (const SongSection& section : song.sections) {
    for (const PatternUse& use : section.uses) {
      const Pattern& pattern = song.patterns[use.pattern];
      const Instrument& instrument = song.instruments[pattern.instrument];
      const std::int64_t steps = static_cast<std::int64_t>(pattern.stepsPerBar);
      const std::int64_t first = steps * use.fromBar;
      const auto length = static_cast<std::int64_t>(pattern.steps.size());
      // A single pass is still cut at the section's end.
      const std::int64_t total = pattern.once ? std::min(steps * section.bars, first + length) : steps * section.bars;
      const auto stepChar = [&](std::int64_t i) { return pattern.steps[static_cast<std::size_t>((i - first) % length)]; };
      // Beat of step i as a fraction: startBeat + i x beatsPerBar / steps.
      const auto sampleOf = [&](std::int64_t i) {
        // At 120 bpm with 4 beats and 16 steps a bar, step 2 of a section at beat 0 is beat 8/16,
        // sample 11025.
        return song.SampleAt(section.startBeat * steps + i * song.beatsPerBar, steps);
      };
      for (std::int64_t i = first; i < total; ++i) {
        const char c = stepChar(i);
        // A '-' with no note before it acts as a rest; the others were taken up by the note they
        // hold.
        if (c == '.' || c == '-') continue;
        std::int64_t end = i + 1;
        while (end < total && stepChar(end) == '-') ++end;
        NoteEvent event;
        event.instrument = pattern.instrument;
        event.pattern = use.pattern;
        event.start = sampleOf(i);
        // Subtracting two grid positions, rather than rounding a length, makes the note end
        // exactly where the next step starts.
        event.gate = sampleOf(end) - event.start;
        if (!instrument.pitched) {
          event.velocity = DrumVelocity(c);
          event.variant = hits[pattern.instrument]++ % std::max(1, instrument.variations);
          events.push_back(event);
          continue;
        }
        const int octave = instrument.octave + pattern.octaveShift;
        const Chord* chord = nullptr;
        if (section.progression >= 0) {
          const auto& bars = song.progressions[section.progression].bars;
          // Bars count from the section's start, not from fromBar, so late patterns stay on the
          // section's chords: with 16 steps and four chords, step 70 is bar 4 and takes chord 0.
          chord = &bars[static_cast<std::size_t>((i / steps) % static_cast<std::int64_t>(bars.size()))];
        }
        if (c == 'c' && chord) {
          const int root = MusicTheory::InOctave(chord->root, octave);
          for (int interval : chord->intervals) event.midi.push_back(root + interval);
          events.push_back(event);
          continue;
        }
        // Without a progression, 'c' falls back to the key's tonic.
        const int degree = c == 'c' ? 1 : c - '0';
        if (pattern.keyRelative || !chord) {
          event.midi = {MusicTheory::KeyDegree(song.key, MusicTheory::InOctave(song.key.tonic, octave), degree)};
        } else {
          event.midi = {MusicTheory::ChordDegree(song.key, *chord, MusicTheory::InOctave(chord->root, octave), degree)};
        }
        events.push_back(event);
      }
    }
  }
  return events;
}

}  // namespace bb::synth
