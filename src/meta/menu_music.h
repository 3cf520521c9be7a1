#pragma once
// The menus' music: the main music player over the game's own songs, playing
// through the menus' music player, and the bar every menu screen shows of it
// (now playing, play/pause, stop, previous and next, progress and seeking, and
// the song list with its search and sort behind a button).

#include "meta/music_player.h"
#include "platform/audio_source.h"
#include "platform/engine.h"

namespace bb {

class MenuMusic {
 public:
  // The main player on `music` (a player that survives scene changes), with
  // the game's own songs: the menu theme and every level's song.
  static MusicPlayer* AddMainPlayer(platform::Engine& engine, platform::GameObject& parent,
                                    platform::AudioSource& music);
  // A view of the main player in the scene being built: a bar at height `y`
  // (design pixels) whose song list opens below it, or above it with `listAbove`.
  static MusicPlayer* AddView(platform::Engine& engine, float y, bool listAbove);
};

}  // namespace bb
