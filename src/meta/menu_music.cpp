/*
 * Builds the two halves of the menus' music out of the same MusicPlayer component. AddMainPlayer
 * makes the player that owns the songs and the audio source, and AddView makes a bar of widgets
 * without an audio source, whose buttons call the view, which hands the commands on to the main
 * player. The first MusicPlayer to awake becomes the main one, so AddMainPlayer has to come before
 * the first AddView. Songs are only described here, from their scripts; a clip is made when its
 * song is chosen.
 */
#include "meta/menu_music.h"

#include <string>

#include "audio/builtin_audio.h"
#include "audio/synth/song_script.h"
#include "meta/builtin_levels.h"
#include "meta/menu_widgets.h"
#include "platform/files.h"
#include "platform/localization.h"
#include "platform/ui/button.h"
#include "audio/menu_audio.h"

namespace bb {

using menu::Put;
using platform::Button;
using platform::Engine;
using platform::GameObject;
using platform::Image;
using platform::Label;

namespace {

constexpr const char* kArtist = "Beatbrawl";
constexpr const char* kPlaySprite = "sprites/player/play";
constexpr const char* kPauseSprite = "sprites/player/pause";

// Adds one song object under the container, where the player's Start later collects it. A script
// that does not parse adds nothing, so the playlist can be shorter than the level list.
void AddSong(Engine& engine, GameObject& container, const std::string& script, const std::string& fallbackTitle) {
  const auto path = platform::Paths::ResourcesFolder() / "songs" / (script + ".song");
  const synth::SongParse parse = synth::SongScript::Load(path);  // logs its errors
  if (!parse.song) return;
  auto* song = engine.CreateObject(script, &container)->AddComponent<PlaylistSong>();
  song->artist = kArtist;
  song->songName = parse.song->title.empty() ? fallbackTitle : parse.song->title;
  // Beats times 60000 over thousandths of a beat per minute gives seconds: 128 beats at 120000
  // (120 bpm) last 128 * 60000 / 120000 = 64 seconds. A tempo of zero gives 0 instead of a
  // division by zero.
  song->seconds = parse.song->bpmMilli > 0
                      ? static_cast<float>(parse.song->lengthBeats * 60000.0 / static_cast<double>(parse.song->bpmMilli))
                      : 0.0f;
  // The script name is captured by value because the clip is asked for long after this function
  // has returned.
  song->makeClip = [script] { return BuiltinAudio::LoadSongClip(script); };
  song->gameObject().SetName(song->Title());
}

Label* Text(Engine& engine, const std::string& name, GameObject* parent, platform::Rect r, int size) {
  auto* label = Put<Label>(engine, name, parent, r, "", size);
  label->style.vAlign = platform::VAlign::Middle;
  label->color = {0.92f, 0.9f, 1, 1};
  return label;
}

Button* SmallButton(Engine& engine, const std::string& name, GameObject* parent, platform::Rect r,
                    const std::string& caption) {
  auto* button = Put<Button>(engine, name, parent, r, caption);
  button->textStyle.fontSize = 30;
  menu::MenuColors(*button);
  return button;
}

}  // namespace

// The songs hang on a container below the player's object and are created before the player. If
// the built-in level list does not load, the menu theme is still there to play.
MusicPlayer* MenuMusic::AddMainPlayer(Engine& engine, GameObject& parent, platform::AudioSource& music) {
  GameObject* object = engine.CreateObject("MusicPlayer", &parent);
  GameObject* container = engine.CreateObject("songs", object);
  AddSong(engine, *container, "menu_theme", "Menu Theme");
  if (const auto levels = BuiltinLevelList::Load()) {
    for (const BuiltinLevel& level : levels->levels) AddSong(engine, *container, level.song, level.name);
  }
  auto* player = object->AddComponent<MusicPlayer>();
  player->audio = &music;
  player->songContainer = container;
  player->playSprite = kPlaySprite;
  player->pauseSprite = kPauseSprite;
  // What the player chose holds when a run or the timing check hands the music back.
  player->onPlayingChanged = [](bool playing) {
    if (MenuAudio::Instance) MenuAudio::Instance->keepPaused = !playing;
  };
  // Load asks this every frame before it starts a song, so a song that becomes ready while the
  // music is held waits for the release. Without a MenuAudio nothing holds it back.
  player->mayStart = [] { return !MenuAudio::Instance || !MenuAudio::Instance->held(); };
  return player;
}

// Everything hangs below one root object, with the view itself on the root, so the widgets'
// handlers and the view they point to belong to the same tree. No audio source is set: the view
// has nothing of its own to play.
MusicPlayer* MenuMusic::AddView(Engine& engine, float y, bool listAbove) {
  constexpr float kX = 120, kH = 56;
  GameObject* root = engine.CreateObject("music_player");
  auto* view = root->AddComponent<MusicPlayer>();
  view->playSprite = kPlaySprite;
  view->pauseSprite = kPauseSprite;

  auto* back = Put<Image>(engine, "bar", root, {kX - 12, y - 8, 1704, kH + 16});
  back->color = {0.08f, 0.06f, 0.16f, 0.85f};
  Button* previous = SmallButton(engine, "previous", root, {kX, y, 64, kH}, "\u25c0\u25c0");
  Button* playPause = SmallButton(engine, "play_pause", root, {kX + 72, y, 64, kH}, "");
  view->playPauseImage = Put<Image>(engine, "icon", &playPause->gameObject(), {4, 0, kH, kH}, kPlaySprite);
  Button* stop = SmallButton(engine, "stop", root, {kX + 144, y, 64, kH}, "\u25a0");
  Button* next = SmallButton(engine, "next", root, {kX + 216, y, 64, kH}, "\u25b6\u25b6");
  Button* list = SmallButton(engine, "song_list", root, {kX + 288, y, 64, kH}, "\u2630");
  view->nowPlaying = Text(engine, "now_playing", root, {kX + 372, y, 640, kH}, 30);
  view->elapsedLabel = Text(engine, "elapsed", root, {kX + 1024, y, 90, kH}, 28);
  view->elapsedLabel->text = "0:00";
  auto* progressBack = Put<Image>(engine, "progress_back", root, {kX + 1120, y + 4, 440, 10});
  progressBack->color = {0.22f, 0.2f, 0.3f, 1};
  // Same rectangle as the dark bar behind it; fillAmount, from 0 to 1, decides how much of it
  // shows.
  view->progressImage = Put<Image>(engine, "progress", root, {kX + 1120, y + 4, 440, 10});
  view->progressImage->color = {0.95f, 0.75f, 0.25f, 1};
  view->progressImage->fillMethod = platform::FillMethod::Horizontal;
  view->progressImage->fillAmount = 0;
  view->seekSlider = Put<platform::Slider>(engine, "seek", root, {kX + 1120, y + 20, 440, 32});
  menu::MenuColors(*view->seekSlider);
  view->totalLabel = Text(engine, "total", root, {kX + 1580, y, 90, kH}, 28);
  view->totalLabel->text = "0:00";

  // The song list, behind its button.
  constexpr float kListW = 620, kRow = 60;
  // The panel is 80 + 7 * 60 = 500 high: a head for search and sort, then room for seven rows. A
  // bar at y 900 with listAbove puts it at 900 - 16 - 500 = 384; a bar at y 20 without it puts it
  // at 20 + 56 + 16 = 92.
  const float listH = 80 + 7 * kRow;
  const float listY = listAbove ? y - 16 - listH : y + kH + 16;
  GameObject* panel = engine.CreateObject("song_panel", root);
  panel->transform().localPosition = {kX + 1060, listY, 0};
  auto* panelBack = Put<Image>(engine, "back", panel, {0, 0, kListW, listH});
  panelBack->color = {0.08f, 0.06f, 0.16f, 1};
  view->searchField = Put<platform::InputField>(engine, "search", panel, {12, 12, 440, 56});
  view->searchField->placeholder = platform::Localization::Get("music_search");
  Button* sort = SmallButton(engine, "sort", panel, {464, 12, 144, 56}, "A\u2192Z");
  view->listContainer = engine.CreateObject("entries", panel);
  view->listContainer->transform().localPosition = {12, 80, 0};
  view->entryStep = kRow;
  // Called from BuildEntries, after AddView has returned and again at each rebuild, so the width
  // is copied and the engine, held by reference, must outlive the view. The labels stay empty here
  // because BuildEntries writes them, and it also adds the click that selects the song.
  view->entryTemplate = [&engine, kListW](GameObject& container, const PlaylistSong& song) {
    auto* button = Put<Button>(engine, song.Title(), &container, {0, 0, kListW - 24, kRow - 6}, "");
    menu::MenuColors(*button);
    auto* entry = button->gameObject().AddComponent<PlaylistEntry>();
    entry->button = button;
    entry->highlight = Put<Image>(engine, "highlight", &button->gameObject(), {0, 0, 8, kRow - 6});
    entry->highlight->color = {0.95f, 0.75f, 0.25f, 1};
    entry->nameLabel = Text(engine, "name", &button->gameObject(), {20, 0, 420, kRow - 6}, 26);
    entry->durationLabel = Text(engine, "duration", &button->gameObject(), {450, 0, 140, kRow - 6}, 20);
    return entry;
  };
  view->panel = panel;
  // The entries can be built, sorted and filtered while the panel is hidden, since those steps go
  // by each entry's own active flag and not by its parent's.
  panel->SetActive(false);

  // Each button clicks first, as every menu button does.
  const auto onClick = [view](Button* button, void (MusicPlayer::*action)()) {
    button->onClick.Add([view, action] {
      MenuAudio::Click();
      (view->*action)();
    });
  };
  onClick(previous, &MusicPlayer::Previous);
  onClick(playPause, &MusicPlayer::PlayPause);
  onClick(stop, &MusicPlayer::Stop);
  onClick(next, &MusicPlayer::Next);
  onClick(list, &MusicPlayer::TogglePanel);
  onClick(sort, &MusicPlayer::Sort);
  view->searchField->onValueChanged.Add([view](const std::string& text) { view->Search(text); });
  // Mirror moves this slider with SetValueSilently, so following the song does not come back here
  // as a seek.
  view->seekSlider->onValueChanged.Add([view](float value) { view->Seek(value); });
  return view;
}

}  // namespace bb
