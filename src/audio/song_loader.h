#pragma once
// A component that turns a song file chosen by the player into a clip: at once
// (LoadNow) or spread over frames (LoadStreamed, then ClipLoaded). The clip is
// named after the file, without folder and extension. The base reads no
// format; Mp3Loader reads every song format the game takes.

#include <memory>
#include <string>

#include "platform/audio_clip.h"
#include "platform/event.h"
#include "platform/game_object.h"
#include "platform/routine.h"

namespace bb {

class SongLoader : public platform::Behaviour {
 public:
  // The clip of the last streamed load (already handed out while it fills).
  std::shared_ptr<platform::AudioClip> clip;
  // Size of a streamed load's first part, in tens of blocks; at least 1.
  int initialLength = 1;
  // A streamed load has finished.
  platform::Event<std::shared_ptr<platform::AudioClip>> ClipLoaded;
  // LoadFromFileUrl has loaded its clip.
  platform::Event<std::shared_ptr<platform::AudioClip>> FileClipLoaded;

  // The whole file decoded on this thread; ClipLoaded is not raised. Null when
  // the file cannot be read, with the reason logged and in `error`.
  std::shared_ptr<platform::AudioClip> LoadNow(const std::string& path, std::string* error = nullptr);
  // Cancels a streamed load in progress (it raises no ClipLoaded), retires the
  // previous clip two seconds from now, and starts streaming `path`.
  void LoadStreamed(const std::string& path, int initialLength);
  // Loads a local file on a later frame and raises FileClipLoaded; anything
  // that is not a local regular file is refused with "Unable to locate song.".
  void LoadFromFileUrl(const std::string& songPath);

  // "folder/My Song.mp3" -> "My Song".
  static std::string ClipName(const std::string& path);
  // Seconds a retired clip lives on, so a player still using it can let go.
  static constexpr float kRetireSeconds = 2.0f;

 protected:
  virtual std::shared_ptr<platform::AudioClip> LoadClip(const std::string& path, std::string* error);
  // The streamed load; the base waits one frame and ends.
  virtual platform::Routine StreamClip(std::string path);
  // Blocks of the streamed load's first part: ten per unit of the length
  // asked for, and one when 0 or less was asked for.
  int firstPartBlocks() const { return firstPartBlocks_; }
  // Destroys `old` kRetireSeconds from now, whatever this loader does meanwhile.
  void RetireClip(std::shared_ptr<platform::AudioClip> old);

 private:
  int firstPartBlocks_ = 10;
  platform::Routine FromFileUrl(std::string songPath);
};

}  // namespace bb
