#pragma once
// Reads FLAC, Ogg Vorbis, Opus and WAV files through libsndfile as float
// samples. Lossless files (FLAC, WAV) say exactly how long they are, so one
// that breaks off before that, or whose data cannot be decoded, is refused
// rather than played with a hole in it.

#include <memory>
#include <string>

#include "audio/song_reader.h"

struct sf_private_tag;

namespace bb {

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

 private:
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
  std::string label_;
  std::string error_;
};

}  // namespace bb
