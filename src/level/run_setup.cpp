/*
 * Picks the menu scene to return to, with tournament mode outranking custom mode.
 */
#include "level/run_setup.h"

#include "level/scene_names.h"

namespace bb {

const char* RunSetup::MenuSceneAfterRun() const {
  if (tournamentMode) return scenes::kTournamentScene;
  if (customMode) return scenes::kMetaGameCustom;
  return scenes::kMetaGame;
}

}  // namespace bb
