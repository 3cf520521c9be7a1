#pragma once
// A song's waveform picture shown in two images: all of it faint, and over it
// the same picture filled horizontally in full colour (how far is the
// owner's: the song played so far during a run).

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/png_image.h"

namespace bb {

class WaveformDisplay : public platform::Behaviour {
 public:
  platform::Image* background = nullptr;  // the picture in white at half opacity
  platform::Image* fill = nullptr;        // the picture opaque, filled horizontally

  // Shows a picture drawn before (or nothing for null).
  void SetWaveform(std::shared_ptr<const platform::PngImage> picture);
  const std::shared_ptr<const platform::PngImage>& shown() const { return shown_; }
  // How much of the filled copy shows, 0 to 1.
  void SetFillAmount(float amount);

 protected:
  void OnDestroy() override;

 private:
  std::shared_ptr<const platform::PngImage> shown_;
  std::string path_;
};

}  // namespace bb
