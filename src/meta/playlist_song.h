#pragma once
// One song of a music player's playlist: who made it, what it is called, and
// its clip. A song whose clip is made on demand (the game's own songs are
// rendered by the synthesiser) makes it on a worker the first time it is asked
// for, so the menus never stall; until then its length comes from `seconds`.

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "platform/audio_clip.h"
#include "platform/game_object.h"

namespace bb {

class PlaylistSong : public platform::Behaviour {
 public:
  std::string artist;
  std::string songName;
  std::shared_ptr<platform::AudioClip> clip;
  // Makes the clip when there is none yet (called on a worker); null when it cannot.
  std::function<std::shared_ptr<platform::AudioClip>()> makeClip;
  // The length before the clip is there, in seconds.
  float seconds = 0;

  // artist + " - " + song name: the song's object, entry and now-playing text.
  std::string Title() const { return artist + " - " + songName; }
  float Length() const { return clip ? clip->length() : seconds; }
  // True once the clip is there; starts making it when it is not.
  bool ClipReady();
  // A clip made on demand is let go once another song plays (it is made again
  // when asked for); a clip given with the song is kept.
  void LetGoOfMadeClip();
  // Making the clip failed; the song cannot be played.
  bool failed() const { return failed_; }

 protected:
  void OnEnable() override { gameObject().SetName(Title()); }

 private:
  std::future<std::shared_ptr<platform::AudioClip>> making_;
  bool failed_ = false;  // making it gave nothing (the reason is logged): not tried again
};

}  // namespace bb
