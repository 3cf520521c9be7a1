#pragma once
// The replay panel of the level list: the chosen level's saved runs, one entry
// each; a click picks one and Play watches it.
//
// For the level list: call LoadReplays at its start (ReplayLibrary), put a
// panel made by ReplayList::Build under its screen, give it `startLevel` (the
// level list's own Play: it loads the chosen level, keeping the difficulty
// because replayMode is set), and call OnReplayButton with the chosen level's
// levelName from its replay button.

#include <functional>
#include <string>
#include <vector>

#include "meta/replay.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ui/button.h"

namespace bb {

class ReplayList : public platform::Behaviour {
 public:
  // Makes one entry under the container (the entry template).
  std::function<platform::Button*(platform::GameObject* container)> entryTemplate;
  platform::GameObject* container = nullptr;
  platform::Color highlightColor{1, 0.8f, 0.25f, 1};
  platform::Button* playButton = nullptr;
  float entryHeight = 64;
  // The level list's Play, called once the level manager holds the replay.
  std::function<void()> startLevel;

  std::vector<platform::Button*> entries;
  std::vector<Replay> replays;
  int selectedIndex = -1;

  // The replay button: shows the panel with the level's replays, unless it is
  // shown already.
  void OnReplayButton(const std::string& levelName);
  void ShowReplays(const std::vector<Replay>& list);
  void SelectReplay(platform::Button* entry, int index);
  // The level manager watches the chosen replay (its difficulty, the replay,
  // replayMode), then the level list starts the level.
  void OnPlayButton();

  // A panel under `parent` (hidden until the replay button shows it).
  static ReplayList* Build(platform::Engine& engine, platform::GameObject* parent, platform::Rect area);
};

}  // namespace bb
