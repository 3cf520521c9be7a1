/*
 * Connects the load button to decoding the typed path and passes a decoded clip to the loadSong
 * callback. Without a level manager in custom mode the panel hides itself at Start.
 */
#include "play/song_path_panel.h"

#include "play/level_manager.h"

namespace bb {

void SongPathPanel::Start() {
  const bool custom = LevelManager::Instance && LevelManager::Instance->customMode;
  if (loadButton) loadButton->onClick.Add([this] { LoadLevel(); });
  gameObject().SetActive(custom);
}

void SongPathPanel::LoadLevel() {
  if (!songLoader || !pathField) return;
  auto clip = songLoader->LoadNow(pathField->text());
  if (clip && loadSong) loadSong(std::move(clip));
}

}  // namespace bb
