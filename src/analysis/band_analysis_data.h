#pragma once
// The read-only face of one band's analysis: its name, the per-frame lists and
// the onsets by frame. It views storage owned elsewhere (a BandAnalysis, or a
// stored copy read back from the cache) and always shows its current state.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/onset.h"
#include "analysis/read_only_map.h"
#include "analysis/sorted_map.h"

namespace bb::analysis {

class BandAnalysisData {
 public:
  // The lists and the map must outlive this view.
  BandAnalysisData(std::string name, const std::vector<float>& magnitude, const std::vector<float>& flux,
                   const std::vector<float>& magnitudeSmooth, const std::vector<float>& magnitudeAvg,
                   const SortedMap<int, Onset>& onsets)
      : name_(std::move(name)),
        magnitude_(&magnitude),
        flux_(&flux),
        magnitudeSmooth_(&magnitudeSmooth),
        magnitudeAvg_(&magnitudeAvg),
        onsets_(onsets) {}

  const std::string& name() const { return name_; }
  // Per frame: the band's summed magnitude bins.
  std::span<const float> magnitude() const { return *magnitude_; }
  // Per frame: magnitude minus that of the frame before (signed; 0 for frames 0 and 1).
  std::span<const float> flux() const { return *flux_; }
  // Per frame: magnitude after repeated box smoothing.
  std::span<const float> magnitudeSmooth() const { return *magnitudeSmooth_; }
  // Per frame: mean of the lower and upper envelopes of magnitudeSmooth.
  std::span<const float> magnitudeAvg() const { return *magnitudeAvg_; }
  const ReadOnlyMap<int, Onset>& onsets() const { return onsets_; }

  std::optional<Onset> GetOnset(int index) const {
    const Onset* onset = onsets_.Find(index);
    return onset ? std::optional<Onset>(*onset) : std::nullopt;
  }

 private:
  std::string name_;
  const std::vector<float>* magnitude_;
  const std::vector<float>* flux_;
  const std::vector<float>* magnitudeSmooth_;
  const std::vector<float>* magnitudeAvg_;
  ReadOnlyMap<int, Onset> onsets_;
};

}  // namespace bb::analysis
