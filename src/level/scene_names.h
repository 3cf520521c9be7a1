#pragma once
// The game's scenes by name.

namespace bb::scenes {

inline constexpr const char* kLevelSelection = "LevelSelection";  // main menu
inline constexpr const char* kMetaGame = "MetaGame";              // level list
inline constexpr const char* kMetaGameCustom = "MetaGameCustom";  // custom-track screen
inline constexpr const char* kTournamentScene = "TournamentScene";
inline constexpr const char* kMainActionScene = "MainActionScene";  // a run
inline constexpr const char* kTutorialSceneNew = "TutorialSceneNew";
inline constexpr const char* kCalibration = "Calib_125";  // first input-delay calibration

}  // namespace bb::scenes
