#pragma once
// The play scene's panel for a player's own song: the path typed into its
// field is decoded at once and the clip handed to the run. Shown for custom
// songs only.

#include <functional>
#include <memory>

#include "audio/song_loader.h"
#include "platform/audio_clip.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"

namespace bb {

class SongPathPanel : public platform::Behaviour {
 public:
  // Set by the scene.
  SongLoader* songLoader = nullptr;
  platform::InputField* pathField = nullptr;
  // A Button inside the panel (it goes with the panel); calls LoadLevel.
  platform::Button* loadButton = nullptr;
  // Takes the decoded clip (the game controller's LoadSong).
  std::function<void(std::shared_ptr<platform::AudioClip>)> loadSong;

  // Decodes the typed path; a file that cannot be decoded is logged by the
  // loader and nothing is handed on.
  void LoadLevel();

 protected:
  void Start() override;
};

}  // namespace bb
