/*
 * Turns a song's magnitudes into a picture of bars and passes it to the widget, to the current
 * track and, for a named custom track, to a PNG file. DrawWaveformPicture depends on its arguments
 * alone: it takes values at an even step, scales each between the lowest and the full bar height
 * and paints it from left to right. DrawWaveform feeds it the widget's own size, bar count and
 * colour, and tries the file before it shows the result.
 */
#include "meta/waveform_image.h"

#include <algorithm>
#include <cmath>

#include "meta/custom_track_info.h"
#include "platform/files.h"
#include "platform/log.h"
#include "play/level_manager.h"

namespace bb {

platform::PngImage DrawWaveformPicture(std::span<const float> magnitude, float max, float min, int width, int height,
                                       int barCount, std::array<std::uint8_t, 4> barColor) {
  platform::PngImage picture = platform::PngImage::Blank(std::max(width, 0), std::max(height, 0));
  const int W = picture.width, H = picture.height;
  if (W == 0 || H == 0 || barCount <= 0) return picture;
  // At W = 1000 and 100 bars this is 10 - 5 = 5 columns; with the free ones a bar starts every 9
  // columns, so at most 112 bars begin before the right edge ends the loop.
  const int barWidth = static_cast<int>(std::ceil(static_cast<float>(W) / static_cast<float>(barCount))) - 5;
  const int count = static_cast<int>(magnitude.size());
  const int step = std::max(count / barCount, 1);
  const int middle = H / 2;
  // Rows are counted from the bottom (row 0) up; the picture's rows run down.
  auto paint = [&](int column, int row, bool on) {
    std::uint8_t* pixel = picture.Pixel(column, H - 1 - row);
    for (int c = 0; c < 4; ++c) pixel[c] = on ? barColor[static_cast<std::size_t>(c)] : 0;
  };
  int x0 = 0;
  for (int index = 0; index < count && x0 < W; index += step) {
    float f = (magnitude[static_cast<std::size_t>(index)] - min) / (max - min);
    if (std::isnan(f)) f = 0;  // a flat song (max = min) or an unreadable value: the lowest bar
    // A value halfway between min and max gives h = 0.55; at H = 200 half is then 55 and the bar
    // covers rows 45 to 155. Values outside the range stop at the lowest or the full bar.
    const float h = f < 0 ? 0.1f : std::min(f, 1.0f) * 0.9f + 0.1f;
    const int half = static_cast<int>(std::ceil(h * static_cast<float>(H))) / 2;
    const int lastColumn = std::min(x0 + barWidth + 3, W - 1);
    for (int j = x0; j <= lastColumn; ++j) {
      for (int r = 0; r <= H - 2; ++r) {
        paint(j, r, j < x0 + barWidth && r >= middle - half && r <= middle + half);
      }
    }
    x0 += barWidth + 4;
  }
  return picture;
}

bool WaveformImage::DrawWaveform(const analysis::BandAnalysisData& analysis, float max, float min,
                                 const std::string& name, std::string* error) {
  const int W = static_cast<int>(std::ceil(rect.w));
  const int H = static_cast<int>(std::ceil(rect.h));
  const int barWidth = barCount > 0 ? static_cast<int>(std::ceil(static_cast<float>(W) / static_cast<float>(barCount))) - 5 : 0;
  platform::Log::Info("WidthOne = " + std::to_string(barWidth) + "  Height= " + std::to_string(H) +
                      " ImgWidth=" + std::to_string(W));
  auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  auto picture = std::make_shared<platform::PngImage>(DrawWaveformPicture(
      analysis.magnitude(), max, min, W, H, barCount,
      {channel(barColor.r), channel(barColor.g), channel(barColor.b), channel(barColor.a)}));
  bool written = true;
  LevelManager* level = LevelManager::Instance;
  // Without a LevelManager a named track counts as a custom one, so its file is still written.
  if (!name.empty() && !(level && level->useDefaultTrack)) {
    const auto path = CustomTrackStore::PicturePath(name);
    std::string why = "the picture could not be encoded";
    const auto png = picture->Encode(&why);
    if (!png || !platform::Files::WriteAtomic(path, *png, &why)) {
      platform::Log::Error("Cannot write the waveform picture " + path.string() + ": " + why);
      if (error) *error = why;
      written = false;
    }
  }
  SetWaveform(picture);
  if (level) level->currentTrack.waveform = picture;
  return written;
}

}  // namespace bb
