#pragma once
// Reads FLAC, Ogg Vorbis, Opus and WAV files through libsndfile as float
// samples. Lossless files (FLAC, WAV) say exactly how long they are, so one
// that breaks off before that, or whose data cannot be decoded, is refused
// rather than played with a hole in it. A file whose decoder can start at any
// sample is also decoded in parts on several threads.

#include <memory>
#include <string>

#include "audio/song_reader.h"

struct sf_private_tag;

namespace bb {

namespace platform {
class AudioClip;
class WorkerPool;
}  // namespace platform

class SndfileReader : public SongReader {
 public:
  // Null on failure, with `error` naming the file and the reason.
  static std::unique_ptr<SndfileReader> Open(const std::string& path, std::string* error);
  ~SndfileReader() override;

  int channels() const override { return channels_; }
  int sampleRate() const override { return rate_; }
  std::int64_t samplesPerChannel() const override { return frames_; }
  std::int64_t Read(std::span<float> out, size_t offset, size_t count) override;
  bool atEnd() const override { return ended_; }
  const std::string& error() const override { return error_; }
  const std::string& label() const override { return label_; }
  void Close() override;

  // True when a decoder started at any sample of the file gives from there
  // exactly what one reading it from the start gives (FLAC, WAV, Ogg Vorbis;
  // not Opus, whose decoder settles only some way after where it starts).
  bool seeksExactly() const { return seeksExactly_; }

 private:
  friend std::shared_ptr<platform::AudioClip> DecodeSndfileInParallel(const SndfileReader&, const std::string&,
                                                                      platform::WorkerPool&, int, std::string*,
                                                                      const PartDecoded&);
  SndfileReader() = default;
  struct Closer {
    void operator()(sf_private_tag* file) const;
  };
  std::unique_ptr<sf_private_tag, Closer> file_;
  int channels_ = 0;
  int rate_ = 0;
  std::int64_t frames_ = -1;
  std::int64_t delivered_ = 0;  // sample frames read so far
  bool ended_ = false;
  bool exactLength_ = false;    // the header's length is the truth (FLAC, WAV)
  bool seeksExactly_ = false;
  int format_ = 0;              // libsndfile's format code
  std::string label_;
  std::string error_;
};

// The whole file as a clip named `name`, decoded in `parts` pieces on `pool`'s
// threads and the calling one, each by a decoder of its own opened on the same
// file and started at its part's first sample; `decoded` (when set) hears of
// each stretch as it is written. The samples are those the reader would read.
// Null with `why` when the file cannot be split (a decoder that cannot start
// anywhere, an unknown length, too short) or a part does not decode whole; the
// caller then decodes it in one piece, which tells the player what is wrong.
std::shared_ptr<platform::AudioClip> DecodeSndfileInParallel(const SndfileReader& reader, const std::string& name,
                                                             platform::WorkerPool& pool, int parts, std::string* why,
                                                             const PartDecoded& decoded = nullptr);

}  // namespace bb
