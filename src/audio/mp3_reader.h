#pragma once
// Reads an MP3 file (or MP3 data in memory) as interleaved float samples,
// block after block: 16-bit output of the decoder x 2^-15, at the stream's own
// rate and channel count. Opening checks that there is decodable audio and
// counts the frames the data really holds, so a length tag that promises more
// than the file can hold never sizes anything; a file that ends short of its
// tag is read to where it ends, with a warning. Every failure comes back with
// the file's name and the reason.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/mpg_import.h"
#include "audio/song_reader.h"

namespace bb {

class Mp3Reader : public SongReader {
 public:
  // Null on failure, with `error` naming the file and the reason. With
  // `countFramesLater`, the frames are not counted yet (samplesPerChannel() is
  // -1 until CountFrames()): for a decoder that finds them itself.
  static std::unique_ptr<Mp3Reader> Open(const std::string& path, std::string* error, bool countFramesLater = false);
  static std::unique_ptr<Mp3Reader> Open(std::vector<std::uint8_t> bytes, std::string* error);
  Mp3Reader() = default;  // use Open
  ~Mp3Reader() override;
  Mp3Reader(const Mp3Reader&) = delete;
  Mp3Reader& operator=(const Mp3Reader&) = delete;

  int channels() const override { return channels_; }
  int sampleRate() const override { return rate_; }
  int bitsPerSample() const { return 16; }
  // Decoded length in bytes (samples per channel x channels x 2); -1 when the
  // decoder cannot tell, and the stream is then read to its end.
  std::int64_t length() const { return frames_ < 0 ? -1 : frames_ * channels_ * 2; }
  std::int64_t samplesPerChannel() const override { return frames_; }
  // Counts the frames the data holds, once (Open does it unless told to leave
  // it); false with `error` when there is no audio.
  bool CountFrames(std::string* error);
  bool framesCounted() const { return counted_; }

  // Writes the next values into out[offset, offset + count): the count
  // written, fewer at the end of the stream, or -1 when decoding failed
  // (error() says why).
  std::int64_t Read(std::span<float> out, size_t offset, size_t count) override;
  bool atEnd() const override { return ended_ && pendingAt_ == pendingEnd_; }
  const std::string& error() const override { return error_; }
  // Samples of delay the encoder's tag declares (trimmed from the start of
  // the stream), or -1 when the stream has no such tag.
  long encoderDelay() const { return delay_; }
  // Samples per channel the encoder's tag declares, -1 without a tag.
  std::int64_t declaredSamples() const { return delay_ >= 0 ? declared_ : -1; }
  // The file's path (or "MP3 data"), as the messages name it.
  const std::string& label() const override { return label_; }
  // The open file, when read from a path (-1 for data in memory).
  int fileDescriptor() const { return fd_; }
  void Close() override;

 private:
  bool Start(const std::string& label, std::int64_t bytes, bool countFrames, std::string* error);
  bool Refill();
  void WarnIfShort() const;

  MPGImport::Handle mh_;
  std::unique_ptr<MPGImport::Memory> memory_;
  bool open_ = false;
  int channels_ = 0;
  int rate_ = 0;
  std::int64_t frames_ = -1;
  long delay_ = -1;
  std::int64_t declared_ = -1;
  std::int64_t bytes_ = 0;  // of the stream
  bool counted_ = false;
  std::vector<std::int16_t> block_;  // the decoder writes its output here
  size_t pendingAt_ = 0, pendingEnd_ = 0;  // undelivered 16-bit values in block_
  bool ended_ = false;
  int fd_ = -1;                  // the file, when read from a path
  std::int64_t delivered_ = 0;   // values decoded so far
  std::string label_;
  std::string error_;
};

}  // namespace bb
