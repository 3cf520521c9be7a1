#include "audio/song_reader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "audio/mp3_reader.h"
#include "audio/sndfile_reader.h"
#include "audio/song_formats.h"

namespace bb {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

std::string ExtensionList() {
  std::string list;
  for (const auto ext : SupportedSongExtensions()) list += (list.empty() ? "" : ", ") + std::string(ext);
  return list;
}

}  // namespace

bool SongFormatOf(std::string_view path, SongFormat* format) {
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  const auto known = SupportedSongExtensions();
  if (std::find(known.begin(), known.end(), ext) == known.end()) return false;
  if (ext == ".mp3") *format = SongFormat::Mp3;
  else if (ext == ".flac") *format = SongFormat::Flac;
  else if (ext == ".opus") *format = SongFormat::Opus;
  else if (ext == ".wav") *format = SongFormat::Wav;
  else *format = SongFormat::OggVorbis;
  return true;
}

std::unique_ptr<SongReader> OpenSongFile(const std::string& path, std::string* error) {
  SongFormat format{};
  if (!SongFormatOf(path, &format)) {
    const std::string ext = std::filesystem::path(path).extension().string();
    const std::string what = ext.empty() ? std::string("a file without an extension is") : "\"" + ext + "\" files are";
    *error = "Cannot read " + path + ": " + what + " not a song format the game reads (it reads " + ExtensionList() +
             ")";
    return nullptr;
  }
  if (format == SongFormat::Mp3) return Mp3Reader::Open(path, error);
  return SndfileReader::Open(path, error);
}

}  // namespace bb
