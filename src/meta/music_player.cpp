/*
 * One component plays two parts: the first instance to awake is the main player, which owns the
 * songs, the audio and the play state, and later ones are views that copy it each frame in Mirror
 * and pass playback commands on to it. A choice runs from SelectSong, which stops and empties the
 * audio, through the Load routine, which waits for the clip, to PlayPause, which starts it. Update
 * notices the end of a song and goes on through Next. An entry's position is its song's index and
 * stays the same when Sort and Search reorder or hide the entries.
 */
#include "meta/music_player.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <regex>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/ui/ui_input.h"

namespace bb {

using platform::GameObject;

// Set by the first player to awake and cleared when that one is destroyed, after which the next
// player to awake takes over. Views check it for null before each use.
MusicPlayer* MusicPlayer::main_ = nullptr;
// Living views, counted up in Awake and down in OnDestroy; at zero the keyboard shortcuts are off.
int MusicPlayer::views_ = 0;

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The text may be a regular expression, with case ignored: "^menu" finds "Menu Theme". An empty
// text matches every name, so clearing the search brings all entries back.
bool Matches(const std::string& name, const std::string& text) {
  try {
    return std::regex_search(name, std::regex(text, std::regex::icase | std::regex::ECMAScript));
  } catch (const std::regex_error&) {
    // Not a valid expression ("(rock", "a[b"): the text as it stands.
    return Lower(name).find(Lower(text)) != std::string::npos;
  }
}

}  // namespace

std::string MusicPlayer::MinutesSeconds(double seconds) {
  // Written as a negated comparison so that NaN, which compares false with everything, becomes 0
  // too.
  if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
  // Minutes wrap at the hour: 3725 seconds give 2 minutes and 5 seconds, "2:05".
  const int m = static_cast<int>(std::fmod(seconds / 60.0, 60.0));
  const int s = static_cast<int>(std::fmod(seconds, 60.0));
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", m, s);
  return text;
}

std::string MusicPlayer::DurationText(double seconds) { return "Duration \n" + MinutesSeconds(seconds); }

void MusicPlayer::Awake() {
  if (!main_) {
    main_ = this;
    isMain = true;
  } else {
    isMain = false;
    ++views_;
  }
}

void MusicPlayer::OnDestroy() {
  if (main_ == this) main_ = nullptr;
  else if (!isMain) --views_;
}

// The main player gathers its songs, builds the entries and picks a random song, which begins to
// play once loaded. A view just copies what the main player has so far.
void MusicPlayer::Start() {
  if (!isMain) {
    Mirror();
    return;
  }
  songs.clear();
  if (songContainer) {
    for (GameObject* child : songContainer->children())
      if (auto* song = child->GetComponent<PlaylistSong>()) songs.push_back(song);
  }
  playing = false;
  tracking = false;
  BuildEntries();
  if (songs.empty()) return;
  // The last song is never the first choice.
  const int count = static_cast<int>(songs.size());
  // A single song is taken directly, because the range would be empty for it.
  SelectSong(count == 1 ? 0 : platform::Random::Shared().Range(0, count - 1));
}

// Makes one entry per song, in the order of songs, and drops the old ones. Main player and views
// both use it, each with its own container and template.
void MusicPlayer::BuildEntries() {
  for (PlaylistEntry* entry : entries) platform::Destroy(&entry->gameObject());
  entries.clear();
  GameObject* container = listContainer;
  if (!container) {
    // Entries nobody sees: kept for their state only.
    container = gameObject().engine().CreateObject("entries", &gameObject());
    container->SetActive(false);
    listContainer = container;
  }
  for (size_t p = 0; p < songs.size(); ++p) {
    const PlaylistSong& song = *songs[p];
    PlaylistEntry* entry = entryTemplate ? entryTemplate(*container, song)
                                         : gameObject().engine().CreateObject("entry", container)->AddComponent<PlaylistEntry>();
    entry->gameObject().SetName(song.Title());
    // The link from entry to song: Highlight, Neighbour and Mirror go by it, so it must not be
    // renumbered when the entries are sorted.
    entry->position = static_cast<int>(p);
    if (entry->nameLabel) entry->nameLabel->text = song.Title();
    if (entry->durationLabel) entry->durationLabel->text = DurationText(song.Length());
    entry->SetHighlight(true);
    entry->gameObject().transform().localScale = {1, 1, 1};
    if (entry->button) entry->button->onClick.Add([this, p] { SelectSong(static_cast<int>(p)); });
    entries.push_back(entry);
  }
  LayOut();
}

// Stacks the visible entries without gaps; hidden ones keep their old place and take no room.
// Needed after each change of order or visibility.
void MusicPlayer::LayOut() {
  float y = 0;
  for (PlaylistEntry* entry : entries) {
    if (!entry->gameObject().activeSelf()) continue;
    entry->gameObject().transform().localPosition = {0, y, 0};
    y += entryStep;
  }
}

// An index outside songs is ignored and leaves the current song playing. Choosing the current song
// again starts it over.
void MusicPlayer::SelectSong(int position) {
  if (!isMain) {
    if (main_) main_->SelectSong(position);
    return;
  }
  if (position < 0 || position >= static_cast<int>(songs.size())) return;
  // Comes first because it ends a Load still waiting for the earlier song and sets playing to
  // false, which the new Load relies on.
  Stop();
  // Nothing plays until the new song is there (Space meanwhile plays nothing old).
  if (audio) audio->SetClip(nullptr);
  currentIndex = position;
  PlaylistSong* previous = currentSong;
  currentSong = songs[static_cast<size_t>(position)];
  // Done after the audio source has dropped its clip. The same song chosen again keeps its clip,
  // so it need not be made twice.
  if (previous && previous != currentSong) previous->LetGoOfMadeClip();
  if (nowPlaying) nowPlaying->text = currentSong->Title();
  if (loading_.IsRunning()) StopRoutine(loading_);
  loading_ = StartRoutine(Load());
  Highlight();
}

void MusicPlayer::Highlight() {
  // By song, not by place in the list: after a Sort the two differ.
  for (PlaylistEntry* entry : entries) entry->SetHighlight(entry->position == currentIndex);
}

// Waits frame by frame for the clip and then for mayStart, and starts the song. A song that fails
// to load ends the routine in silence, with the audio left without a clip.
platform::Routine MusicPlayer::Load() {
  PlaylistSong* song = currentSong;
  while (!song->ClipReady()) {
    if (song->failed()) co_return;
    co_await platform::NextFrame();
  }
  while (mayStart && !mayStart()) co_await platform::NextFrame();
  // A clip made on demand is the game's shared one (a level plays the very same
  // clip): it keeps its own name, which its analysis and events go by.
  if (!song->makeClip) song->clip->SetName(song->Title());
  if (audio) audio->SetClip(song->clip);
  if (totalLabel) totalLabel->text = MinutesSeconds(song->clip->length());
  // PlayPause toggles, and here it starts: Stop left playing false, and with no clip set in the
  // meantime PlayPause could not turn it true.
  PlayPause();
}

// The button shows what a press would do, so the play sprite stands for stopped or paused. The
// name is kept even without an image, since views read it.
void MusicPlayer::ShowPlaySprite(bool play) {
  shownSprite_ = play ? playSprite : pauseSprite;
  if (playPauseImage) playPauseImage->picture = shownSprite_;
}

void MusicPlayer::ShowElapsed(double seconds) {
  if (elapsedLabel) elapsedLabel->text = MinutesSeconds(seconds);
}

void MusicPlayer::PlayPause() {
  if (!isMain) {
    if (main_) main_->PlayPause();
    return;
  }
  if (!playing && audio && !audio->clip()) return;  // nothing to play yet
  if (playing) {
    playing = false;
    tracking = false;
    if (audio) audio->Pause();
    ShowPlaySprite(true);
  } else {
    if (audio) {
      // A paused source goes on from where it was; otherwise the clip starts with Play.
      if (audio->isPaused()) audio->UnPause();
      else audio->Play();
    }
    ShowPlaySprite(false);
    playing = true;
    tracking = true;
  }
  if (onPlayingChanged) onPlayingChanged(playing);
}

void MusicPlayer::Stop() {
  if (!isMain) {
    if (main_) main_->Stop();
    return;
  }
  platform::Log::Info("Stop");
  // Also ends a Load that is still waiting, which would otherwise start the music after the stop.
  StopAllRoutines();
  playing = false;
  tracking = false;
  ShowElapsed(0);
  if (audio) audio->Stop();
  ShowPlaySprite(true);
  progress = 0;
  if (seekSlider) seekSlider->SetValueSilently(0);
  if (progressImage) progressImage->fillAmount = 0;
  if (onPlayingChanged) onPlayingChanged(false);
}

// The position of the next visible entry in list order, forwards for step 1 and backwards for -1,
// wrapping at both ends. With no entries the current index comes back.
int MusicPlayer::Neighbour(int step) const {
  const int count = static_cast<int>(entries.size());
  if (count == 0) return currentIndex;
  int at = 0;
  for (int i = 0; i < count; ++i)
    if (entries[static_cast<size_t>(i)]->position == currentIndex) at = i;
  for (int n = 1; n <= count; ++n) {
    // The second % count brings negative places back into range: from place 0 of 5 with step -1,
    // (-1 % 5 + 5) % 5 = 4, the last entry. At n == count the walk is back at its start, which is
    // returned even when hidden.
    const PlaylistEntry* entry = entries[static_cast<size_t>(((at + step * n) % count + count) % count)];
    if (entry->gameObject().activeSelf() || n == count) return entry->position;
  }
  return currentIndex;
}

void MusicPlayer::Next() {
  if (!isMain) {
    if (main_) main_->Next();
    return;
  }
  SelectSong(Neighbour(1));
}

void MusicPlayer::Previous() {
  if (!isMain) {
    if (main_) main_->Previous();
    return;
  }
  SelectSong(Neighbour(-1));
}

void MusicPlayer::Seek() { Seek(seekSlider ? seekSlider->value() : 0); }

// The value is a share of the song, clamped to 0..1: 0.25 of a 200 second clip moves to second 50.
// Without a clip nothing happens.
void MusicPlayer::Seek(float value) {
  if (!isMain) {
    if (main_) main_->Seek(value);
    return;
  }
  if (!audio || !audio->clip()) return;
  value = std::clamp(value, 0.0f, 1.0f);
  tracking = false;
  audio->SetTime(value * audio->clip()->length());
  if (progressImage) progressImage->fillAmount = value;
  progress = value;
  tracking = true;
  ShowElapsed(audio->time());
}

void MusicPlayer::Search() { Search(searchField ? searchField->text() : std::string()); }

// Matches against the object's name, which BuildEntries set to the song's title. Hidden entries
// are also passed over by Next and Previous, while the current song plays on even if it is hidden.
void MusicPlayer::Search(const std::string& text) {
  if (!isMain) {
    if (main_) main_->Search(text);
    return;
  }
  for (PlaylistEntry* entry : entries) entry->gameObject().SetActive(Matches(entry->gameObject().name(), text));
  LayOut();
}

// Reorders the entries but not songs, so positions stay valid while Next and Previous follow the
// sorted order. Titles equal but for case keep their earlier order.
void MusicPlayer::Sort() {
  if (!isMain) {
    if (main_) main_->Sort();
    return;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const PlaylistEntry* a, const PlaylistEntry* b) {
    return Lower(a->gameObject().name()) < Lower(b->gameObject().name());
  });
  const auto found = std::find(songs.begin(), songs.end(), currentSong);
  if (found != songs.end()) currentIndex = static_cast<int>(found - songs.begin());
  LayOut();
  Highlight();
}

// Not passed on to the main player: each view opens and closes its own panel.
void MusicPlayer::TogglePanel() {
  if (!gameObject().activeInHierarchy() || !panel) return;
  if (panel->activeSelf()) {
    if (animatedHide) {
      // The panel stays active while its closing animation runs, so a further press in that time
      // lands here again and must not start a second Hide.
      if (!hiding_.IsRunning()) hiding_ = StartRoutine(Hide());
    } else {
      panel->SetActive(false);
    }
    return;
  }
  if (hiding_.IsRunning()) StopRoutine(hiding_);
  if (animator) animator->SetBool("Show", true);
  panel->SetActive(true);
}

platform::Routine MusicPlayer::Hide() {
  if (animator) {
    animator->SetBool("Show", false);
    co_await platform::WaitSeconds(animator->currentStateLength());
  }
  panel->SetActive(false);
}

// Shortcuts need a view on screen to belong to and must not take keys from the focused widget: one
// that captures keys, such as a text field, blocks both, and another focused widget blocks just
// Space.
bool MusicPlayer::KeysFree(bool spaceToo) const {
  if (views_ <= 0) return false;
  const platform::UiInput* ui = platform::UiInput::Current();
  if (!ui || !ui->selected()) return true;
  if (ui->selected()->CapturesKeys()) return false;
  return !spaceToo;  // Space presses the focused button
}

void MusicPlayer::Update() {
  if (!isMain) {
    Mirror();
    return;
  }
  const platform::Input& input = gameObject().engine().input();
  // Read by the main player alone, so one press acts once however many views there are.
  if (input.GetKeyDown("Space") && KeysFree(true)) PlayPause();
  else if (input.GetKeyDown("Backspace") && KeysFree(false)) Stop();
  if (!tracking || !playing || !audio || !audio->clip()) return;
  if (audio->isPlaying()) {
    const float length = audio->clip()->length();
    progress = length > 0 ? std::clamp(audio->time() / length, 0.0f, 1.0f) : 0;
    if (progressImage) progressImage->fillAmount = progress;
    ShowElapsed(audio->time());
  } else if (!audio->isPaused()) {
    // Played to its end (a pause, by a run or the timing check, is not an end).
    playing = false;
    tracking = false;
    // Wraps after the last entry, so the list goes round; if the search hides all other songs, the
    // same one starts again.
    Next();
  }
}

// Copies the main player's state into this view. It runs each frame, so entries are rebuilt only
// when their number differs, and otherwise moved, hidden or lit where they differ.
void MusicPlayer::Mirror() {
  const MusicPlayer* from = main_;
  if (!from || from == this) return;
  if (entries.size() != from->entries.size()) {
    songs = from->songs;
    BuildEntries();
  }
  if (playPauseImage) playPauseImage->picture = from->shownSprite_ == from->playSprite ? playSprite : pauseSprite;
  shownSprite_ = from->shownSprite_;
  // A main player without labels of its own, as the menus' one is, gives no text to copy, so the
  // fallback is worked out from its song and audio.
  const auto copy = [](platform::Label* to, const platform::Label* source, const std::string& fallback) {
    if (to) to->text = source ? source->text : fallback;
  };
  copy(nowPlaying, from->nowPlaying, from->currentSong ? from->currentSong->Title() : std::string());
  copy(elapsedLabel, from->elapsedLabel, MinutesSeconds(from->audio ? from->audio->time() : 0));
  copy(totalLabel, from->totalLabel,
       from->currentSong && from->currentSong->clip ? MinutesSeconds(from->currentSong->clip->length()) : "0:00");
  if (progressImage) progressImage->fillAmount = from->progress;
  // The view's knob rides along with the song (moving it seeks).
  if (seekSlider) seekSlider->SetValueSilently(from->progress);
  currentSong = from->currentSong;
  playing = from->playing;
  tracking = from->tracking;
  currentIndex = from->currentIndex;
  progress = from->progress;
  songs = from->songs;
  // The main player's entries: their order, which the search shows, which is lit.
  bool moved = false;
  // Puts the view's entries in the main player's order by swaps, each step settling place i. For a
  // main order of 2, 0, 1 and a view of 0, 1, 2, the first swap gives 2, 1, 0 and the second 2, 0,
  // 1.
  for (size_t i = 0; i < from->entries.size(); ++i) {
    const PlaylistEntry* source = from->entries[i];
    auto mine = std::find_if(entries.begin(), entries.end(),
                             [&](const PlaylistEntry* e) { return e->position == source->position; });
    if (mine == entries.end()) continue;
    const auto at = entries.begin() + static_cast<std::ptrdiff_t>(i);
    if (mine != at) {
      std::iter_swap(mine, at);
      moved = true;
    }
    PlaylistEntry* entry = *at;
    if (entry->gameObject().activeSelf() != source->gameObject().activeSelf()) {
      entry->gameObject().SetActive(source->gameObject().activeSelf());
      moved = true;
    }
    if (entry->highlighted != source->highlighted) entry->SetHighlight(source->highlighted);
  }
  if (moved) LayOut();
}

}  // namespace bb
