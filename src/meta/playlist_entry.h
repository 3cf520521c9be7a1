#pragma once
// A music player's list entry for one song: its place in the player's song
// list, the name and duration it shows, and the highlight of the song selected.

#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/ui/button.h"

namespace bb {

class PlaylistEntry : public platform::Behaviour {
 public:
  int position = 0;  // index in the player's songs
  platform::Button* button = nullptr;
  platform::Label* nameLabel = nullptr;
  platform::Label* durationLabel = nullptr;
  platform::Image* highlight = nullptr;
  // The highlight's state, also for an entry drawn without one.
  bool highlighted = false;

  void SetHighlight(bool on) {
    highlighted = on;
    if (highlight) highlight->gameObject().SetActive(on);
  }
};

}  // namespace bb
