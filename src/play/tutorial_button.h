#pragma once
// The main menu's tutorial button: starts the tutorial with its own song,
// tempo and waveform picture (scene data).

#include <memory>

#include "platform/audio_clip.h"
#include "platform/game_object.h"
#include "platform/png_image.h"

namespace bb {

class TutorialButton : public platform::Behaviour {
 public:
  std::shared_ptr<platform::AudioClip> clip;
  float bpm = 0;
  std::shared_ptr<const platform::PngImage> picture;

  void OnClick();
};

}  // namespace bb
