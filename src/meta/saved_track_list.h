#pragma once
// The saved-track panel of the custom-track screen: one entry per stored
// track description; a click picks one and Load plays it again. A track whose
// song cannot be found any more is taken off the list, its files with it.

#include <functional>
#include <vector>

#include "meta/custom_track_info.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/ui/button.h"

namespace bb {

class SavedTrackList : public platform::Behaviour {
 public:
  // Makes one entry under the container (the entry template).
  std::function<platform::Button*(platform::GameObject* container)> entryTemplate;
  platform::GameObject* container = nullptr;
  platform::Color highlightColor{1, 0.8f, 0.25f, 1};
  platform::Button* loadButton = nullptr;
  platform::GameObject* failureNotice = nullptr;
  float entryHeight = 64;
  // The screen's LoadSavedTrack: true when the track is being loaded.
  std::function<bool(const CustomTrackInfo&)> loadSavedTrack;

  std::vector<platform::Button*> entries;
  std::vector<CustomTrackInfo> tracks;
  int selectedIndex = -1;

  void ShowTracks(const std::vector<CustomTrackInfo>& list);
  void SelectTrack(platform::Button* entry, int index);
  void OnLoadButton();

  // A panel under `parent`, hidden until the screen shows it.
  static SavedTrackList* Build(platform::Engine& engine, platform::GameObject* parent, platform::Rect area);

 private:
  void PlaceEntries();
};

}  // namespace bb
