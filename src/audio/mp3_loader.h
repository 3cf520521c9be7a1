#pragma once
// The song loader for the player's song files: MP3 through the MP3 reader, and
// FLAC, Ogg Vorbis, Opus and WAV through theirs (any other format is refused
// with its reason); and the conversion of MP3 bytes through a WAV image into a
// one-channel clip. LoadNow gives the song at 44.1 kHz, the rate
// the game plays and analyses at; a streamed load (the song browser's player)
// keeps the file's own rate.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "audio/song_loader.h"

namespace bb {

class Mp3Loader : public SongLoader {
 public:
  // Sample frames decoded per frame of a streamed load after its first part.
  static constexpr int kBlockFrames = 4410;

 protected:
  std::shared_ptr<platform::AudioClip> LoadClip(const std::string& path, std::string* error) override;
  platform::Routine StreamClip(std::string path) override;
};

// MP3 bytes -> 16-bit PCM -> WAV image -> WavData (its text form logged) ->
// the clip "testSound": one channel, the left one. Null and logged on failure.
std::shared_ptr<platform::AudioClip> Mp3BytesToClip(std::span<const std::uint8_t> data,
                                                    std::string* error = nullptr);

}  // namespace bb
