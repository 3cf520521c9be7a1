#pragma once
// The menu music and the button click. One instance, kept across scene
// changes; play scenes pause the music and the menus resume it.

#include "platform/audio_source.h"
#include "platform/single_instance.h"

namespace bb {

class MenuAudio : public platform::SingleInstance<MenuAudio> {
 public:
  // Players on this object or its children, set by the scene that holds the
  // first instance. The music starts when that scene starts.
  platform::AudioSource* music = nullptr;
  platform::AudioSource* click = nullptr;
  // The player paused or stopped the music: ResumeMusic leaves it so.
  bool keepPaused = false;

  // From the start of the click, also when it is still sounding.
  void PlayClick();
  void PauseMusic();
  // Unpauses the music unless it is playing or the player paused it.
  void ResumeMusic();

  // A run or the timing check has the music paused.
  bool held() const { return held_; }

  // PlayClick of the instance, when there is one (buttons call this first).
  static void Click();

 protected:
  void Awake() override;
  void Start() override;

 private:
  bool held_ = false;
};

}  // namespace bb
