/*
 * Both images find their picture by a path registered with MemoryPictures, and this object holds
 * one registration at a time: the old path is removed before a new one is put, and the last goes
 * on destroy. A null picture leaves the path empty and switches both images off.
 */
#include "play/waveform_display.h"

#include <algorithm>
#include <utility>

#include "platform/memory_pictures.h"

namespace bb {

void WaveformDisplay::SetWaveform(std::shared_ptr<const platform::PngImage> picture) {
  if (!path_.empty()) platform::MemoryPictures::Remove(path_);
  shown_ = std::move(picture);
  path_ = shown_ ? platform::MemoryPictures::Put(shown_) : std::string();
  if (background) {
    background->picture = path_;
    background->color = {1, 1, 1, 0.5f};
    background->SetEnabled(shown_ != nullptr);
  }
  if (fill) {
    fill->picture = path_;
    fill->color = {1, 1, 1, 1};
    fill->fillMethod = platform::FillMethod::Horizontal;
    fill->SetEnabled(shown_ != nullptr);
  }
}

void WaveformDisplay::SetFillAmount(float amount) {
  if (fill) fill->fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void WaveformDisplay::OnDestroy() {
  if (!path_.empty()) platform::MemoryPictures::Remove(path_);
  path_.clear();
}

}  // namespace bb
