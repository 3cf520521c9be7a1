/*
 * Keeps the menu's music and click sound going across scene loads; an object that fails the
 * instance claim in Awake is not kept and starts no music in Start.
 */
#include "play/menu_audio.h"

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
  if (music) music->Pause();
}

void MenuAudio::ResumeMusic() {
  if (music && !music->isPlaying()) music->UnPause();
}

void MenuAudio::Click() {
  if (Instance) Instance->PlayClick();
}

}  // namespace bb
