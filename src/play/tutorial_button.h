#pragma once
// The main menu's tutorial button: starts the tutorial with its own song,
// tempo and waveform picture (scene data). Clicks of the Button on its object
// call OnClick.

#include <memory>

#include "platform/audio_clip.h"
#include "platform/game_object.h"
#include "platform/png_image.h"
#include "play/click_binding.h"

namespace bb {

class TutorialButton : public platform::Behaviour {
 public:
  std::shared_ptr<platform::AudioClip> clip;
  float bpm = 0;
  std::shared_ptr<const platform::PngImage> picture;

  void OnClick();

 protected:
  void Awake() override {
    click_.Bind(gameObject(), [this] { OnClick(); });
  }
  void OnDestroy() override { click_.Unbind(); }

 private:
  ClickBinding click_;
};

}  // namespace bb
