#include "audio/mp3_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

namespace bb {

namespace {

// A stream that ends within this many samples of its length is complete (the
// decoder's own rounding at the end of a song).
constexpr std::int64_t kEndSlack = 1152;

// The most samples per channel `bytes` of MP3 data can carry: every frame at
// the lowest bit rate of its version (32 kbit/s for MPEG-1, 8 for MPEG-2 and 2.5),
// plus one frame.
std::int64_t MostSamples(std::int64_t bytes, int rate) {
  const std::int64_t lowestBitRate = rate >= 32000 ? 32000 : 8000;
  return bytes * 8 * rate / lowestBitRate + 1152;
}

std::string Seconds(std::int64_t samples, int rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(samples) / rate);
  return text;
}

}  // namespace

std::unique_ptr<Mp3Reader> Mp3Reader::Open(const std::string& path, std::string* error, bool countFramesLater) {
  auto reader = std::make_unique<Mp3Reader>();
  // Opened here, not by the decoder, so a refusal says why (no such file,
  // permission denied, ...); without blocking, so a pipe cannot hold us up.
  reader->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (reader->fd_ < 0) {
    const int why = errno;
    *error = "Cannot open " + path + ": " + (why == ENOENT ? std::string("no such file") : std::strerror(why));
    return nullptr;
  }
  struct stat st {};
  if (::fstat(reader->fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "Cannot open " + path + ": not a file";
    return nullptr;
  }
  ::fcntl(reader->fd_, F_SETFL, ::fcntl(reader->fd_, F_GETFL) & ~O_NONBLOCK);
  reader->mh_ = MPGImport::New(error);
  if (!reader->mh_ || !MPGImport::OpenFd(reader->mh_.get(), reader->fd_, error)) {
    *error = "Cannot open " + path + ": " + *error;
    return nullptr;
  }
  reader->open_ = true;
  if (!reader->Start(path, st.st_size, !countFramesLater, error)) return nullptr;
  return reader;
}

std::unique_ptr<Mp3Reader> Mp3Reader::Open(std::vector<std::uint8_t> bytes, std::string* error) {
  auto reader = std::make_unique<Mp3Reader>();
  reader->memory_ = std::make_unique<MPGImport::Memory>();
  reader->memory_->bytes = std::move(bytes);
  reader->mh_ = MPGImport::New(error);
  if (!reader->mh_ || !MPGImport::Open(reader->mh_.get(), reader->memory_.get(), error)) {
    *error = "Cannot open MP3 data: " + *error;
    return nullptr;
  }
  reader->open_ = true;
  const auto size = static_cast<std::int64_t>(reader->memory_->bytes.size());
  if (!reader->Start("MP3 data", size, true, error)) return nullptr;
  return reader;
}

bool Mp3Reader::Start(const std::string& label, std::int64_t bytes, bool countFrames, std::string* error) {
  label_ = label;
  long rate = 0;
  int channels = 0;
  if (!MPGImport::FixFormat(mh_.get(), &rate, &channels, error)) {
    *error = "Cannot decode " + label + ": " + *error;
    return false;
  }
  rate_ = static_cast<int>(rate);
  channels_ = channels;
  block_.resize((MPGImport::OutBlock(mh_.get()) + 1) / 2);
  if (block_.empty()) {
    *error = "Cannot decode " + label + ": no output block size";
    return false;
  }
  // What the encoder's tag (or the first frame) says, then what a scan of
  // every frame finds; the scan is cheap next to decoding, and only what the
  // data really holds may size a clip.
  declared_ = MPGImport::Length(mh_.get());
  delay_ = MPGImport::EncoderDelay(mh_.get());
  bytes_ = bytes;
  return !countFrames || CountFrames(error);
}

bool Mp3Reader::CountFrames(std::string* error) {
  if (counted_) return frames_ != 0;
  counted_ = true;
  frames_ = MPGImport::Scan(mh_.get()) ? MPGImport::Length(mh_.get()) : -1;
  if (frames_ > MostSamples(bytes_, rate_)) frames_ = -1;  // then read to the end of the stream
  if (frames_ == 0) {
    *error = "Cannot decode " + label_ + ": no audio";
    return false;
  }
  if (delay_ >= 0 && frames_ > 0 && declared_ > frames_ + kEndSlack) {
    platform::Log::Warning(label_ + " ends " + Seconds(declared_ - frames_, rate_) +
                           " short of the length its tag declares (" + Seconds(declared_, rate_) + "); playing the " +
                           Seconds(frames_, rate_) + " it holds");
  }
  return true;
}

Mp3Reader::~Mp3Reader() { Close(); }

void Mp3Reader::Close() {
  std::string why;
  if (open_ && mh_ && !MPGImport::Close(mh_.get(), &why))
    platform::Log::Warning("Closing " + label_ + " failed: " + why);
  open_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Mp3Reader::WarnIfShort() const {
  const std::int64_t got = delivered_ / channels_;
  if (frames_ > 0 && got + kEndSlack < frames_) {
    platform::Log::Warning(label_ + ": " + Seconds(frames_ - got, rate_) +
                           " of damaged audio could not be decoded; the song ends in silence there");
  }
}

bool Mp3Reader::Refill() {
  while (!ended_) {
    size_t done = 0;
    const auto result = MPGImport::Read(mh_.get(), reinterpret_cast<unsigned char*>(block_.data()),
                                        block_.size() * sizeof(std::int16_t), &done, &error_);
    if (result == MPGImport::ReadResult::Failed) {
      error_ = "Cannot decode " + label_ + ": " + error_;
      return false;
    }
    if (result == MPGImport::ReadResult::NewFormat) {
      long rate = 0;
      int channels = 0;
      if (!MPGImport::FixFormat(mh_.get(), &rate, &channels, &error_) || rate != rate_ || channels != channels_) {
        error_ = "Cannot decode " + label_ + ": the stream changes its format";
        return false;
      }
    }
    // The last block may come together with the end of the stream; it is used too.
    if (result == MPGImport::ReadResult::Done) ended_ = true;
    delivered_ += static_cast<std::int64_t>(done / 2);
    if (ended_) WarnIfShort();
    if (done > 0) {
      pendingAt_ = 0;
      pendingEnd_ = done / 2;  // an odd trailing byte cannot be a 16-bit value
      return true;
    }
  }
  return true;
}

std::int64_t Mp3Reader::Read(std::span<float> out, size_t offset, size_t count) {
  if (!open_ || offset > out.size()) return -1;
  count = std::min(count, out.size() - offset);
  size_t written = 0;
  while (written < count) {
    if (pendingAt_ == pendingEnd_) {
      if (ended_) break;
      if (!Refill()) return -1;
      if (pendingAt_ == pendingEnd_) break;
    }
    const size_t n = std::min(count - written, pendingEnd_ - pendingAt_);
    float* to = out.data() + offset + written;
    const std::int16_t* from = block_.data() + pendingAt_;  // native byte order
    MPGImport::ToFloats(from, to, n);
    pendingAt_ += n;
    written += n;
  }
  return static_cast<std::int64_t>(written);
}

}  // namespace bb
