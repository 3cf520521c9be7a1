#pragma once
// The result of a complete whole-song analysis, kept in the data folder as
// "<song name>.kvad" so the same song need not be analysed again.
//
// File layout (little-endian): magic "BBAC", format version, frame count, song name,
// the bands (name, the four per-frame lists, the onsets), the tracker's beat frames and
// beats, the detector's change frames and changes, then a 64-bit FNV-1a checksum of
// everything before it. A file that is short, altered, of another version or whose
// lists do not match its frame count reads as absent.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/band_analysis_data.h"
#include "analysis/beat.h"
#include "analysis/beat_tracker.h"
#include "analysis/onset.h"
#include "analysis/segment_detector.h"
#include "analysis/sorted_map.h"

namespace bb::analysis {

// One band's results, owned (the cache copies them out of the analyses).
struct StoredBand {
  std::string name;
  std::vector<float> magnitude;
  std::vector<float> flux;
  std::vector<float> magnitudeSmooth;
  std::vector<float> magnitudeAvg;
  SortedMap<int, Onset> onsets;

  // A view for BandAnalysis::Init(data); valid while this band lives and is unchanged.
  BandAnalysisData Data() const {
    return BandAnalysisData(name, magnitude, flux, magnitudeSmooth, magnitudeAvg, onsets);
  }
};

class AnalysisCache {
 public:
  static constexpr std::uint32_t kMagic = 0x43414242;  // "BBAC"
  static constexpr std::uint32_t kVersion = 1;

  std::vector<StoredBand> analyses;
  // What is read back of the beat tracker and of the segment detector.
  std::vector<int> beatFrames;
  std::vector<std::pair<int, Beat>> beats;
  std::vector<int> changeFrames;
  std::vector<std::pair<int, float>> changes;
  std::string name;
  int length = 0;

  AnalysisCache() = default;
  AnalysisCache(std::span<const BandAnalysisData* const> bands, std::string songName, int totalFrames,
                const BeatTracker& beatTracker, const SegmentDetector& segmenter);

  // Creates or replaces the file of `name`, atomically; false (and the reason logged) on failure.
  bool Save() const;
  // The file of `name`; none when it is missing, unreadable or not a valid cache.
  static std::optional<AnalysisCache> Load(const std::string& name);
  static bool Exists(const std::string& name);
  // The data folder's "<name>.kvad"; a name with folders in it is reduced to its last part.
  static std::filesystem::path FilePath(const std::string& name);

  std::vector<std::uint8_t> Encode() const;
  static std::optional<AnalysisCache> Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace bb::analysis
