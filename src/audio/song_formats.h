#pragma once
// The song files a player can bring: the one list the file browser filters on
// and the loaders accept. Extensions are lower case with their dot; matching
// ignores case (".MP3" is an MP3, ".FLAC" a FLAC file). ".ogg", ".oga" and
// ".opus" are Ogg files holding Vorbis or Opus.

#include <span>
#include <string_view>

namespace bb {

inline std::span<const std::string_view> SupportedSongExtensions() {
  static constexpr std::string_view kExtensions[] = {".mp3", ".flac", ".ogg", ".oga", ".opus", ".wav"};
  return kExtensions;
}

}  // namespace bb
