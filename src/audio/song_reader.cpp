/*
 * Picks the decoder for a song file and words the refusal when there is none. The name is judged
 * first; the file's opening bytes are read only when its extension is not a known one. MP3 then
 * goes to Mp3Reader and every other format to SndfileReader. For a known extension, even a missing
 * file is left for the chosen reader to find.
 */
#include "audio/song_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "audio/mp3_reader.h"
#include "audio/sndfile_reader.h"
#include "audio/song_formats.h"

namespace bb {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Takes unsigned char because std::tolower is undefined for negative values, which a plain char
  // can hold.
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
  // The last branch takes every remaining known extension, so a newly supported one needs its own
  // branch or it counts as Ogg.
  if (ext == ".mp3") *format = SongFormat::Mp3;
  else if (ext == ".flac") *format = SongFormat::Flac;
  else if (ext == ".opus") *format = SongFormat::Opus;
  else if (ext == ".wav") *format = SongFormat::Wav;
  else *format = SongFormat::OggVorbis;
  return true;
}

namespace {

// The format the file's first bytes announce, for a file whose name does not
// say (no extension, or one the game does not know). False when they announce none of ours.
bool SniffFormat(const std::string& path, SongFormat* format, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "Cannot open " + path + ": " + (std::filesystem::exists(path, ec) ? "not a file" : "no such file");
    return false;
  }
  unsigned char head[12] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const size_t got = file ? std::fread(head, 1, sizeof head, file) : 0;
  if (file) std::fclose(file);
  // Compares only bytes that were really read, so an empty, short or unopenable file matches
  // nothing.
  auto is = [&](size_t at, const char* magic) {
    const size_t n = std::strlen(magic);
    return got >= at + n && std::memcmp(head + at, magic, n) == 0;
  };
  // RIFF also heads other kinds of file, hence the second mark. An MP3 without a tag shows eleven
  // set sync bits: FF FB passes, as FB & E0 is E0.
  if (is(0, "fLaC")) *format = SongFormat::Flac;
  else if (is(0, "OggS")) *format = SongFormat::OggVorbis;
  else if (is(0, "RIFF") && is(8, "WAVE")) *format = SongFormat::Wav;
  else if (is(0, "ID3") || (got >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0)) *format = SongFormat::Mp3;
  else return false;
  return true;
}

}  // namespace

std::unique_ptr<SongReader> OpenSongFile(const std::string& path, std::string* error, bool countMp3FramesLater) {
  SongFormat format{};
  if (!SongFormatOf(path, &format)) {
    std::string why;
    if (!SniffFormat(path, &format, &why)) {
      // A reason is set only when the path is not a regular file; otherwise the bytes matched no
      // format.
      if (!why.empty()) {
        *error = why;
        return nullptr;
      }
      const std::string ext = std::filesystem::path(path).extension().string();
      const std::string what =
          ext.empty() ? std::string("a file without an extension is") : "\"" + ext + "\" files are";
      *error = "Cannot read " + path + ": " + what + " not a song format the game reads (it reads " +
               ExtensionList() + ")";
      return nullptr;
    }
  }
  if (format == SongFormat::Mp3) return Mp3Reader::Open(path, error, countMp3FramesLater);
  return SndfileReader::Open(path, error);
}

}  // namespace bb
