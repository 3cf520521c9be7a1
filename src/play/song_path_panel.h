#pragma once
// The play scene's panel for a player's own song: the path typed into it is
// decoded at once and the clip handed to the run. Shown for custom songs only.

#include <functional>
#include <memory>
#include <string>

#include "audio/song_loader.h"
#include "platform/audio_clip.h"
#include "platform/game_object.h"

namespace bb {

class SongPathPanel : public platform::Behaviour {
 public:
  SongLoader* songLoader = nullptr;
  // The text of the panel's path field.
  std::string path;
  // Takes the decoded clip (the game controller's LoadSong).
  std::function<void(std::shared_ptr<platform::AudioClip>)> loadSong;

  // Decodes `path`; a file that cannot be decoded is logged by the loader and
  // nothing is handed on.
  void LoadLevel();

 protected:
  void Start() override;
};

}  // namespace bb
