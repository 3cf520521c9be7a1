/*
 * Shows stored tracks as a column of buttons and loads the chosen one through a callback.
 * `entries` and `tracks` run in parallel, and selectedIndex points into both, so an insertion or
 * removal must be made in both. ShowTracks fills them, SelectTrack records the choice, and
 * OnLoadButton either hides the panel or drops a track that cannot be loaded.
 */
#include "meta/saved_track_list.h"

#include "meta/menu_widgets.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/localized_text.h"
#include "platform/log.h"
#include "audio/menu_audio.h"

namespace bb {

// Replaces the whole list. The old selection is dropped with it, since its index would point at a
// different track.
void SavedTrackList::ShowTracks(const std::vector<CustomTrackInfo>& list) {
  for (platform::Button* entry : entries) gameObject().engine().Destroy(&entry->gameObject());
  entries.clear();
  tracks = list;
  selectedIndex = -1;
  if (loadButton) loadButton->usable = false;
  if (!entryTemplate || !container) return;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    platform::Button* entry = entryTemplate(container);
    // The tracks from here on get no button and so cannot be selected by a click.
    if (!entry) break;
    entry->gameObject().transform().localScale = {1, 1, 1};
    entry->text = tracks[i].trackName.value_or("");
    entry->onClick.Add(
        [this, entry] {
          // The index is looked up at the click: entries before it may have gone.
          for (std::size_t k = 0; k < entries.size(); ++k) {
            // After the first of three entries is removed, the former third is found at index 1.
            // SelectTrack leaves the vectors alone, so the loop may run on.
            if (entries[k] == entry) SelectTrack(entry, static_cast<int>(k));
          }
        },
        this);
    entries.push_back(entry);
  }
  PlaceEntries();
}

void SavedTrackList::PlaceEntries() {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Positions follow from the index alone (the third entry is at 2 * 64 = 128), so calling this
    // after a removal closes the gap.
    entries[i]->gameObject().transform().localPosition = {0, entryHeight * static_cast<float>(i), 0};
  }
}

void SavedTrackList::SelectTrack(platform::Button* entry, int index) {
  MenuAudio::Click();
  // All entries go back to white first, so only one is highlighted at a time.
  for (platform::Button* other : entries) other->textColor = {1, 1, 1, 1};
  if (entry) entry->textColor = highlightColor;
  selectedIndex = index;
  if (loadButton) loadButton->usable = true;
  if (failureNotice) failureNotice->SetActive(false);
}

void SavedTrackList::OnLoadButton() {
  MenuAudio::Click();
  // Nothing is selected before the first click or after a removal.
  if (selectedIndex < 0 || selectedIndex >= static_cast<int>(tracks.size())) return;
  const auto index = static_cast<std::size_t>(selectedIndex);
  // An unset loadSavedTrack takes the failure path too, which deletes the track, so it must be set
  // before the button can be used.
  if (loadSavedTrack && loadSavedTrack(tracks[index])) {
    gameObject().SetActive(false);
    return;
  }
  platform::Log::Warning("The saved track " + tracks[index].trackName.value_or("") +
                         " cannot be played any more; its description is removed");
  // Deleting needs the track and Destroy needs the button pointer, so both come before the two
  // erase calls.
  CustomTrackStore::Delete(tracks[index]);
  if (failureNotice) failureNotice->SetActive(true);
  gameObject().engine().Destroy(&entries[index]->gameObject());
  entries.erase(entries.begin() + selectedIndex);
  tracks.erase(tracks.begin() + selectedIndex);
  selectedIndex = -1;
  if (loadButton) loadButton->usable = false;
  PlaceEntries();
}

SavedTrackList* SavedTrackList::Build(platform::Engine& engine, platform::GameObject* parent, platform::Rect area) {
  using menu::Put;
  platform::GameObject* panel = engine.CreateObject("SavedTrackPanel", parent);
  auto* list = panel->AddComponent<SavedTrackList>();
  auto* back = panel->AddComponent<platform::Image>();
  back->rect = area;
  back->color = {0.08f, 0.07f, 0.14f, 0.97f};
  back->catchesPointer = true;
  back->order = 150;
  auto* title = Put<platform::Label>(engine, "SavedTrackTitle", panel, {area.x + 30, area.y + 20, area.w - 60, 50}, "", 36);
  title->order = 151;
  platform::LocalizedText::Bind(title->gameObject(), "custom_saved_tracks");
  list->container = engine.CreateObject("SavedTrackEntries", panel);
  list->container->transform().localPosition = {0, area.y + 90, 0};
  // `area` is copied because the function is kept and called after Build has returned; the engine
  // is held by reference and must outlive the list.
  list->entryTemplate = [&engine, area](platform::GameObject* container) {
    auto* button = engine.CreateObject("SavedTrackEntry", container)->AddComponent<platform::Button>();
    // The y is 0 because PlaceEntries moves the whole object. A height of 56 within steps of 64
    // leaves a gap of 8.
    button->rect = {area.x + 30, 0, area.w - 60, 56};
    button->colors.normal = {0.2f, 0.18f, 0.3f, 1};
    button->colors.selected = {0.9f, 0.68f, 0.18f, 1};
    button->textStyle.hAlign = platform::HAlign::Left;
    button->order = 151;
    return button;
  };
  auto* notice = Put<platform::Label>(engine, "SavedTrackMissing", panel,
                                      {area.x + 30, area.y + area.h - 150, area.w - 60, 56}, "", 28);
  notice->color = {1, 0.5f, 0.45f, 1};
  notice->style.wrap = true;
  notice->order = 151;
  platform::LocalizedText::Bind(notice->gameObject(), "custom_track_missing");
  notice->gameObject().SetActive(false);
  list->failureNotice = &notice->gameObject();
  auto* load = list->loadButton = Put<platform::Button>(engine, "SavedTrackLoad", panel,
                                                        {area.x + area.w - 230, area.y + area.h - 80, 200, 60});
  menu::MenuColors(*load);
  load->order = 151;
  platform::LocalizedText::Bind(load->gameObject(), "custom_load");
  load->onClick.Add([list] { list->OnLoadButton(); }, list);
  auto* close = Put<platform::Button>(engine, "SavedTrackClose", panel,
                                      {area.x + 30, area.y + area.h - 80, 200, 60});
  menu::MenuColors(*close);
  close->order = 151;
  platform::LocalizedText::Bind(close->gameObject(), "tablet_back");
  close->onClick.Add(
      [list] {
        MenuAudio::Click();
        // Only hides the panel; the selection stays until ShowTracks resets it.
        list->gameObject().SetActive(false);
      },
      list);
  panel->SetActive(false);
  return list;
}

}  // namespace bb
