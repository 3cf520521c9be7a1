#pragma once
// The game's own songs and sounds as engine clips: a script under songs/ or
// sounds/ of the resources folder is rendered by the synthesiser the first
// time its clip is asked for. Sounds are kept for later calls; a song is kept
// while anyone holds its clip, and the last two songs asked for are kept even
// when nobody does.

#include <memory>
#include <string>

#include "audio/synth/pcm_buffer.h"
#include "platform/audio_clip.h"

namespace bb {

class BuiltinAudio {
 public:
  // songs/<name>.song rendered whole: about 0.3 to 0.4 s for a level's song in
  // an optimised build, about 5 s in a sanitised debug one, so call it off the
  // frame loop (it is safe from any thread). Null when the script is missing
  // or has errors, which are logged.
  static std::shared_ptr<platform::AudioClip> LoadSongClip(const std::string& name);
  // The sound `name` ("miss_3", "metronome") of any script in sounds/. Null,
  // with a log line, for a name no script defines.
  static std::shared_ptr<platform::AudioClip> LoadSoundClip(const std::string& name);
  // Forgets every kept clip (their holders keep theirs); the next call renders again.
  static void Clear();

  // A clip holding the buffer's samples as they are.
  static std::shared_ptr<platform::AudioClip> ToClip(const synth::PcmBuffer& pcm);
};

}  // namespace bb
