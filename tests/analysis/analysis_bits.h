#pragma once
// Everything a whole-song analysis gives (every band's lists and onsets, the
// beats, the changes) as bit patterns, to compare two analyses exactly.

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/song_analyzer.h"

namespace bb::analysis::test {

struct AnalysisBits {
  std::vector<std::string> names;
  std::vector<std::vector<std::uint32_t>> lists;  // per band: magnitude, flux, smooth, average
  std::vector<std::vector<std::int64_t>> onsets;  // per band: frame, strength bits, rank
  std::vector<std::int64_t> beats;                // frame, length bits, bpm bits
  std::vector<std::int64_t> changes;              // frame, value bits
  bool operator==(const AnalysisBits&) const = default;
};

inline std::vector<std::uint32_t> Bits(std::span<const float> values) {
  std::vector<std::uint32_t> out;
  out.reserve(values.size());
  for (const float v : values) out.push_back(std::bit_cast<std::uint32_t>(v));
  return out;
}

inline std::int64_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

inline AnalysisBits BitsOf(const SongAnalyzer& analyzer) {
  AnalysisBits bits;
  for (const BandAnalysisData* band : analyzer.Analyses()) {
    bits.names.push_back(band->name());
    for (const auto list : {band->magnitude(), band->flux(), band->magnitudeSmooth(), band->magnitudeAvg()}) {
      bits.lists.push_back(Bits(list));
    }
    std::vector<std::int64_t> onsets;
    for (const auto& [frame, onset] : band->onsets().Items()) {
      onsets.insert(onsets.end(), {frame, onset.index, Bits(onset.strength), onset.rank});
    }
    bits.onsets.push_back(std::move(onsets));
  }
  for (const auto& [frame, beat] : analyzer.beats().Items()) {
    bits.beats.insert(bits.beats.end(), {frame, beat.index, Bits(beat.length), Bits(beat.bpm)});
  }
  for (const auto& [frame, value] : analyzer.changes().Items()) {
    bits.changes.insert(bits.changes.end(), {frame, Bits(value)});
  }
  return bits;
}

// The first place two analyses part, for the failure message.
inline std::string FirstDifference(const AnalysisBits& a, const AnalysisBits& b) {
  if (a.names != b.names) return "the bands differ";
  for (std::size_t i = 0; i < a.lists.size(); ++i) {
    if (a.lists[i] == b.lists[i]) continue;
    std::size_t at = 0;
    while (at < a.lists[i].size() && at < b.lists[i].size() && a.lists[i][at] == b.lists[i][at]) ++at;
    static const char* kLists[] = {"magnitude", "flux", "smooth", "average"};
    return a.names[i / 4] + " " + kLists[i % 4] + " from frame " + std::to_string(at);
  }
  for (std::size_t i = 0; i < a.onsets.size(); ++i) {
    if (a.onsets[i] != b.onsets[i]) return a.names[i] + " onsets";
  }
  if (a.beats != b.beats) return "beats (" + std::to_string(a.beats.size() / 4) + " and " + std::to_string(b.beats.size() / 4) + ")";
  if (a.changes != b.changes) return "changes";
  return "nothing";
}

}  // namespace bb::analysis::test
