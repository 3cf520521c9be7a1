#pragma once
// The song of the coming run as the level manager carries it between scenes:
// its clip and tempo, its waveform picture and, for a player's own song, the
// full-band analysis with its loudness figures.

#include <memory>

#include "analysis/band_analysis_data.h"
#include "platform/audio_clip.h"
#include "platform/png_image.h"

namespace bb {

struct TrackInfo {
  float avgMagnitude = 0;
  float minMagnitude = 0;
  float maxMagnitude = 0;
  std::shared_ptr<const platform::PngImage> waveform;
  float bpm = 0;
  // A view of storage owned elsewhere: whoever sets it makes the pointer keep
  // that storage alive too (an aliasing shared_ptr to the owner does).
  std::shared_ptr<const analysis::BandAnalysisData> analysis;
  std::shared_ptr<platform::AudioClip> clip;
};

}  // namespace bb
