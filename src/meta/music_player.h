#pragma once
// The menus' music player: a playlist of songs it lists with their durations,
// filters by a search text and sorts by name, and plays, pauses, stops, skips
// and seeks with a progress bar and time labels. The first player made is the
// main one and drives the music; every later one is a view that shows the main
// one's state and hands its buttons' work to it.

#include <functional>
#include <string>
#include <vector>

#include "meta/playlist_entry.h"
#include "meta/playlist_song.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/routine.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"

namespace bb {

class MusicPlayer : public platform::Behaviour {
 public:
  bool isMain = false;
  std::vector<PlaylistSong*> songs;
  std::vector<PlaylistEntry*> entries;  // in the order shown
  int currentIndex = 0;
  PlaylistSong* currentSong = nullptr;
  bool playing = false;
  bool tracking = false;
  float progress = 0;
  bool animatedHide = true;

  // Configured. Every widget may be left out (the main player of the menus has none).
  platform::AudioSource* audio = nullptr;
  std::string playSprite, pauseSprite;  // pictures of the play/pause image
  platform::InputField* searchField = nullptr;
  platform::Image* playPauseImage = nullptr;
  platform::Label* nowPlaying = nullptr;
  platform::Image* progressImage = nullptr;
  platform::Slider* seekSlider = nullptr;
  platform::Label* elapsedLabel = nullptr;
  platform::Label* totalLabel = nullptr;
  platform::GameObject* songContainer = nullptr;
  platform::GameObject* listContainer = nullptr;
  platform::GameObject* panel = nullptr;
  platform::Animator* animator = nullptr;
  // Makes one entry's object under `container`; without it an entry has no widgets.
  std::function<PlaylistEntry*(platform::GameObject& container, const PlaylistSong& song)> entryTemplate;
  // Entries are laid out downwards from the list container's origin, this far apart.
  float entryStep = 64;
  // Called after the main player stops or pauses, and after it plays: the menus' music
  // keeps what the player chose when a run gives it back.
  std::function<void(bool playing)> onPlayingChanged;

  // While it says no, a song that is ready waits before it starts (a run has the music).
  std::function<bool()> mayStart;

  // The main player, when there is one.
  static MusicPlayer* Main() { return main_; }

  void SelectSong(int position);
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  // To `value` (0..1) of the song; the seek slider's value when none is given.
  void Seek();
  void Seek(float value);
  // Shows the entries whose name matches `text` (a regular expression, case
  // ignored; plain text when it is not a valid one); the search field's text when none is given.
  void Search();
  void Search(const std::string& text);
  void Sort();
  void TogglePanel();

  // m:ss (minutes taken mod 60), as the durations and time labels show it.
  static std::string MinutesSeconds(double seconds);
  // An entry's duration text: "Duration " + line break + m:ss.
  static std::string DurationText(double seconds);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildEntries();
  void LayOut();
  void ShowPlaySprite(bool play);
  void ShowElapsed(double seconds);
  void Highlight();
  void Mirror();
  // The main player's keys count only while a view of it is on screen and no
  // text field or button would take them.
  bool KeysFree(bool spaceToo) const;
  // The entry after (or before) the current one in the order shown, skipping
  // entries the search hides; the current one when every other is hidden.
  int Neighbour(int step) const;
  platform::Routine Load();
  platform::Routine Hide();

  platform::RoutineHandle loading_, hiding_;
  std::string shownSprite_;
  static MusicPlayer* main_;
  static int views_;
};

}  // namespace bb
