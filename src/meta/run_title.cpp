/*
 * Composes a run's title from its name and difficulty and puts it on the screen as a label.
 */
#include "meta/run_title.h"

#include <filesystem>

#include "meta/builtin_levels.h"
#include "meta/menu_widgets.h"
#include "platform/label.h"
#include "platform/localization.h"

namespace bb {

std::string RunTitle::Text(int level, const std::string& songPath, Difficulty difficulty) {
  static constexpr const char* kDifficultyKeys[4] = {"difficulty_relax", "difficulty_normal", "difficulty_hard",
                                                     "difficulty_terror"};
  std::string name;
  if (!songPath.empty()) {
    // A non-empty song path wins whatever `level` is. The extension stays: "music/song.ogg" gives
    // "song.ogg".
    name = std::filesystem::path(songPath).filename().string();
  } else if (const auto list = BuiltinLevelList::Load();
             list && level >= 1 && static_cast<std::size_t>(level) <= list->levels.size()) {
    // Levels count from 1 and the list from 0, so level 3 reads entry 2. A list that did not load
    // or a level outside it leaves the name empty.
    name = platform::Localization::Get("level_" + list->levels[static_cast<std::size_t>(level - 1)].leaderboardName);
  }
  const int d = static_cast<int>(difficulty);
  // Guards the four-entry table; an unknown difficulty gives the name alone.
  if (d < 0 || d > 3) return name;
  return name + " · " + platform::Localization::Get(kDifficultyKeys[d]);
}

void RunTitle::Add(platform::Engine& engine, int level, const std::string& songPath, Difficulty difficulty) {
  auto* label = menu::Put<platform::Label>(engine, "RunTitle", nullptr, {560, 18, 800, 56},
                                           Text(level, songPath, difficulty), 34);
  label->style.hAlign = platform::HAlign::Center;
  label->color = {1, 1, 1, 0.85f};
  label->order = 100;
}

}  // namespace bb
