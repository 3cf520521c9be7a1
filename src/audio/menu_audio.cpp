/*
 * Drives the scene's music and click players, skipping null ones, while held_ records pause
 * requests rather than actual playback.
 */
#include "audio/menu_audio.h"

#include "platform/engine.h"

namespace bb {

void MenuAudio::Awake() {
  if (!ClaimInstance()) return;
  platform::DontDestroyOnLoad(&gameObject());
}

void MenuAudio::Start() {
  if (isDuplicate()) return;
  if (music && music->clip() && !music->isPlaying()) music->Play();
}

void MenuAudio::PlayClick() {
  if (!click) return;
  click->Stop();
  click->Play();
}

void MenuAudio::PauseMusic() {
  held_ = true;
  if (music) music->Pause();
}

void MenuAudio::ResumeMusic() {
  // Cleared even when keepPaused leaves the music silent, so held() reports only a hold by
  // PauseMusic.
  held_ = false;
  if (music && !music->isPlaying() && !keepPaused) music->UnPause();
}

void MenuAudio::Click() {
  if (Instance) Instance->PlayClick();
}

}  // namespace bb
