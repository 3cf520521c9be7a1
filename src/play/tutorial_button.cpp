/*
 * A click plays the menu sound, then sets the picture on the manager's current track before
 * StartTutorial runs; without a manager it only logs an error.
 */
#include "play/tutorial_button.h"

#include "platform/log.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"

namespace bb {

void TutorialButton::OnClick() {
  MenuAudio::Click();
  LevelManager* manager = LevelManager::Instance;
  if (!manager) {
    platform::Log::Error("LevelManager not found!");
    return;
  }
  manager->currentTrack.waveform = picture;
  manager->StartTutorial(clip, bpm);
}

}  // namespace bb
