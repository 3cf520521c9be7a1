// Any bytes as a song script and as a sound script: errors or a song whose
// notes can be scheduled and sounds that render, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "audio/synth/sequencer.h"
#include "audio/synth/song_script.h"
#include "audio/synth/sound_script.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    bb::platform::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto song = bb::synth::SongScript::Parse(text, "fuzz.song");
  if (song.song) (void)bb::synth::Sequencer::Schedule(*song.song);
  const auto sounds = bb::synth::SoundScript::Parse(text, "fuzz.sound");
  for (const auto& sound : sounds.sounds) {
    const auto pcm = bb::synth::SoundScript::Render(sound);
    (void)pcm;
  }
  return 0;
}
