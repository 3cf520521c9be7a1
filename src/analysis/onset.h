#pragma once
// One onset of a band: the frame where its loudness jumps, how strongly, and how
// prominent it is among its neighbours.
//
// A missing onset is a std::optional<Onset> without value. With the comparisons
// below, std::optional's own operators give the rules the game relies on: a missing
// onset is weaker than any present one, and compared with a number it is "less".

#include <optional>

namespace bb::analysis {

struct Onset {
  int index = 0;
  float strength = 0;
  // 5 most prominent ... 1 least (or the fallback count of later onsets); 0 until ranked.
  int rank = 0;
};

inline bool operator>(const Onset& a, const Onset& b) { return a.strength > b.strength; }
inline bool operator<(const Onset& a, const Onset& b) { return a.strength < b.strength; }
inline bool operator>(const Onset& a, float value) { return a.strength > value; }
inline bool operator<(const Onset& a, float value) { return a.strength < value; }

// An onset used as a number: its strength, 0 when missing.
inline float Strength(const std::optional<Onset>& onset) { return onset ? onset->strength : 0.0f; }

}  // namespace bb::analysis
