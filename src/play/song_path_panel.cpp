#include "play/song_path_panel.h"

#include "play/level_manager.h"

namespace bb {

void SongPathPanel::Start() {
  const bool custom = LevelManager::Instance && LevelManager::Instance->customMode;
  gameObject().SetActive(custom);
}

void SongPathPanel::LoadLevel() {
  if (!songLoader) return;
  auto clip = songLoader->LoadNow(path);
  if (clip && loadSong) loadSong(std::move(clip));
}

}  // namespace bb
