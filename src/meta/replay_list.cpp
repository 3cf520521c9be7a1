/*
 * Shows a level's replays as buttons and starts the one picked. Opening the panel copies the
 * level's replays from the library and builds one button for each; a click stores an index, and
 * Play uses that index to hand a replay to the level manager before starting the level. Buttons
 * and replays share the same order, so one index serves both.
 */
#include "meta/replay_list.h"

#include <memory>

#include "meta/replay_run.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/log.h"
#include "play/level_manager.h"

namespace bb {

void ReplayList::OnReplayButton(const std::string& levelName) {
  // A press while the panel is open is ignored, which keeps the current selection.
  if (gameObject().activeSelf()) return;
  gameObject().SetActive(true);
  ShowReplays(ReplayLibrary::ReplaysForLevel(levelName));
}

void ReplayList::ShowReplays(const std::vector<Replay>& list) {
  for (platform::Button* entry : entries) gameObject().engine().Destroy(&entry->gameObject());
  entries.clear();
  replays = list;
  // An index from the previous list could point at a different replay in this one, so the
  // selection is cleared and Play stays disabled until a new pick.
  selectedIndex = -1;
  if (playButton) playButton->usable = false;
  if (!entryTemplate || !container) return;
  for (std::size_t i = 0; i < replays.size(); ++i) {
    platform::Button* entry = entryTemplate(container);
    if (!entry) break;
    auto& transform = entry->gameObject().transform();
    // With the default height of 64, the entries sit at 0, 64, 128 and so on from the container.
    transform.localPosition = {0, entryHeight * static_cast<float>(i), 0};
    transform.localScale = {1, 1, 1};
    entry->text = replays[i].name.value_or("");
    const int index = static_cast<int>(i);
    entry->onClick.Add([this, entry, index] { SelectReplay(entry, index); }, this);
    entries.push_back(entry);
  }
}

void ReplayList::SelectReplay(platform::Button* entry, int index) {
  for (platform::Button* other : entries) other->textColor = {1, 1, 1, 1};
  if (entry) entry->textColor = highlightColor;
  selectedIndex = index;
  if (playButton) playButton->usable = true;
}

void ReplayList::OnPlayButton() {
  LevelManager* level = LevelManager::Instance;
  if (!level || selectedIndex < 0 || selectedIndex >= static_cast<int>(replays.size())) return;
  // The level manager gets its own copy, so rebuilding this list cannot change the replay being
  // watched. This must come before startLevel, which relies on the replay and its difficulty being
  // set.
  ReplayRun::Watch(*level, std::make_shared<Replay>(replays[static_cast<std::size_t>(selectedIndex)]));
  if (startLevel) {
    startLevel();
  } else {
    platform::Log::Warning("ReplayList: no level list to start the replay's level");
  }
}

ReplayList* ReplayList::Build(platform::Engine& engine, platform::GameObject* parent, platform::Rect area) {
  platform::GameObject* panel = engine.CreateObject("ReplayPanel", parent);
  auto* list = panel->AddComponent<ReplayList>();
  auto* back = panel->AddComponent<platform::Image>();
  back->rect = area;
  back->color = {0.08f, 0.07f, 0.14f, 0.96f};
  back->order = 150;
  auto* title = engine.CreateObject("ReplayTitle", panel)->AddComponent<platform::Label>("Replays", 36);
  title->rect = {area.x + 30, area.y + 20, area.w - 60, 50};
  title->order = 151;
  list->container = engine.CreateObject("ReplayEntries", panel);
  list->container->transform().localPosition = {0, area.y + 90, 0};
  // This runs long after Build returns, so the area is captured by value, while the engine is
  // captured by reference and must outlive the list.
  list->entryTemplate = [&engine, area](platform::GameObject* container) {
    auto* button = engine.CreateObject("ReplayEntry", container)->AddComponent<platform::Button>();
    button->rect = {area.x + 30, 0, area.w - 60, 56};
    button->colors.normal = {0.2f, 0.18f, 0.3f, 1};
    button->textStyle.hAlign = platform::HAlign::Left;
    button->order = 151;
    return button;
  };
  auto* play = list->playButton =
      engine.CreateObject("ReplayPlay", panel)->AddComponent<platform::Button>("Play");
  play->rect = {area.x + area.w - 230, area.y + area.h - 80, 200, 60};
  play->textColor = {0.08f, 0.07f, 0.14f, 1};
  play->order = 151;
  play->onClick.Add([list] { list->OnPlayButton(); }, list);
  // The panel has to start inactive, because OnReplayButton does nothing while it is active.
  panel->SetActive(false);
  return list;
}

}  // namespace bb
