#pragma once
// The result of a complete whole-song analysis, kept in the data folder as
// "<song name>.<content digest>.kvad" so the same song need not be analysed
// again. The digest (of the decoded samples and their count) tells songs of
// one name apart, wherever their files lie; the name is kept for people.
//
// File layout (little-endian): magic "BBAC", format version, content digest, frame count, song name,
// the bands (name, the four per-frame lists, the onsets), the tracker's beat frames and
// beats, the detector's change frames and changes, then a 64-bit FNV-1a checksum of
// everything before it. A file that is short, altered, of another version or whose
// lists do not match its frame count reads as absent; so does one whose contents
// cannot come from an analysis (a frame outside the song, a number that is not
// finite) and a file larger than any song's cache, which is not read at all.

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
  static constexpr std::uint32_t kVersion = 2;
  // Far above the cache of the longest song the game plays.
  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
  static constexpr int kMaxFrames = 4 << 20;

  std::vector<StoredBand> analyses;
  // What is read back of the beat tracker and of the segment detector.
  std::vector<int> beatFrames;
  std::vector<std::pair<int, Beat>> beats;
  std::vector<int> changeFrames;
  std::vector<std::pair<int, float>> changes;
  std::string name;
  std::uint64_t content = 0;  // ContentDigest of the song's samples
  int length = 0;

  AnalysisCache() = default;
  AnalysisCache(std::span<const BandAnalysisData* const> bands, std::string songName, int totalFrames,
                const BeatTracker& beatTracker, const SegmentDetector& segmenter);

  // Creates or replaces the file of `name` and `content`, atomically; false (and the reason logged) on failure.
  bool Save() const;
  // The file of the song; none when it is missing, unreadable, oversized, not a
  // valid cache or of other content.
  static std::optional<AnalysisCache> Load(const std::string& name, std::uint64_t content);
  static bool Exists(const std::string& name, std::uint64_t content);
  // The data folder's "<name>.<digest>.kvad"; a name with folders in it is reduced to its last part.
  static std::filesystem::path FilePath(const std::string& name, std::uint64_t content);
  // Identifies a song by what it sounds like: its sample count and an FNV-1a hash of the samples' bits.
  static std::uint64_t ContentDigest(std::span<const float> samples);

  std::vector<std::uint8_t> Encode() const;
  static std::optional<AnalysisCache> Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace bb::analysis
