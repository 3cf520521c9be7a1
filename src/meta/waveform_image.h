#pragma once
// The waveform widget of the custom-track screen: a picture of the song's
// loudness as bars across its rectangle, shown twice (a faint background and
// a horizontally filled copy), stored beside the track's description. The
// play scene shows the same picture under the song's progress.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "analysis/band_analysis_data.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/png_image.h"
#include "play/waveform_display.h"

namespace bb {

// The bars of `magnitude` between `min` (a tenth of the height) and `max` (the
// full height) in a width x height picture: every `step` = count / barCount-th
// value gives one bar of ceil(width / barCount) - 5 columns and 4 free ones,
// centred on the middle row; the top row stays free. Two limits of that rule
// are settled here: fewer values than bars draw one bar per value (step 1),
// and columns past the right edge are left out, so nothing is ever written
// outside the picture.
platform::PngImage DrawWaveformPicture(std::span<const float> magnitude, float max, float min, int width, int height,
                                       int barCount, std::array<std::uint8_t, 4> barColor);

// The custom-track and tournament screens' widget: draws the picture it shows.
class WaveformImage : public WaveformDisplay {
 public:
  platform::Rect rect{0, 0, 1000, 200};  // the picture's size is taken from it (rounded up)
  int barCount = 100;
  platform::Color barColor{1, 1, 1, 1};

  // Draws the picture of `analysis`'s magnitudes, shows it, makes it the current
  // track's waveform and, for a named track other than the default one, writes
  // it as "custom_tracks/<name>.png" (false, with `error` set, when that write
  // fails; the picture is shown all the same).
  bool DrawWaveform(const analysis::BandAnalysisData& analysis, float max, float min, const std::string& name,
                    std::string* error = nullptr);
};

}  // namespace bb
