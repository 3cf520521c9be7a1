#pragma once
// A song file read as interleaved float samples (-1 <= x < 1), block after
// block, at the file's own rate and channel count: the one face every format's
// reader shows the loaders. OpenSongFile picks the reader by the file's
// extension (see SupportedSongExtensions), or by its first bytes when the name
// does not tell, and refuses any other format with its reason.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace bb {

class SongReader {
 public:
  virtual ~SongReader() = default;

  virtual int channels() const = 0;
  virtual int sampleRate() const = 0;
  // Sample frames the stream holds, or -1 when it cannot tell (it is then read to its end).
  virtual std::int64_t samplesPerChannel() const = 0;
  // Writes the next values into out[offset, offset + count): the count
  // written, fewer at the end of the stream, or -1 when decoding failed
  // (error() says why).
  virtual std::int64_t Read(std::span<float> out, size_t offset, size_t count) = 0;
  virtual bool atEnd() const = 0;
  virtual const std::string& error() const = 0;
  // The file's path, as the messages name it.
  virtual const std::string& label() const = 0;
  virtual void Close() = 0;
};

// Told, on the thread that decoded them, that sample frames [first, end) of
// `samples` (the whole clip, interleaved) are written for good, by a decoder
// writing a song in parts on several threads: a part's samples a stretch at a
// time, from the part's first frame on, while they are still in the
// processor's cache.
using PartDecoded = std::function<void(std::span<const float> samples, std::int64_t first, std::int64_t end)>;

// The formats a song file can be in.
enum class SongFormat { Mp3, Flac, OggVorbis, Opus, Wav };

// The format `path` names by its extension (case ignored); none for any other.
// ".ogg" and ".oga" hold Vorbis or Opus alike: both are read by one reader.
bool SongFormatOf(std::string_view path, SongFormat* format);

// The reader of the file's format, opened; null with `error` naming the file
// and the reason (a format the game does not read, a missing, unreadable or
// damaged file). A file without a known extension is read when its first bytes
// are those of one of the formats (a song saved as "track" or "track.audio").
// With `countMp3FramesLater`, an MP3's reader leaves counting its frames to the
// decoder (see Mp3Reader::Open).
std::unique_ptr<SongReader> OpenSongFile(const std::string& path, std::string* error,
                                         bool countMp3FramesLater = false);

}  // namespace bb
