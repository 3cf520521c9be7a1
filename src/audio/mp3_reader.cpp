#include "audio/mp3_reader.h"

#include <cstring>
#include <filesystem>

#include "platform/log.h"

namespace bb {

namespace {

// A file that declares its length in the encoder's tag but ends this many
// samples short of it has lost its end.
constexpr std::int64_t kTruncationSlack = 1152;

// 16-bit values to floats; in fixed runs of 16 so the compiler vectorises it.
void Convert(const std::int16_t* __restrict from, float* __restrict to, size_t n) {
  constexpr float kScale = 1.0f / 32768.0f;
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    for (size_t k = 0; k < 16; ++k) to[i + k] = static_cast<float>(from[i + k]) * kScale;
  for (; i < n; ++i) to[i] = static_cast<float>(from[i]) * kScale;
}

}  // namespace

std::unique_ptr<Mp3Reader> Mp3Reader::Open(const std::string& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "Cannot open " + path + ": " + (std::filesystem::exists(path, ec) ? "not a file" : "no such file");
    return nullptr;
  }
  auto reader = std::make_unique<Mp3Reader>();
  reader->mh_ = MPGImport::New(error);
  if (!reader->mh_ || !MPGImport::Open(reader->mh_.get(), path, error)) {
    *error = "Cannot open " + path + ": " + *error;
    return nullptr;
  }
  reader->open_ = true;
  if (!reader->Start(path, error)) return nullptr;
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
  if (!reader->Start("MP3 data", error)) return nullptr;
  return reader;
}

bool Mp3Reader::Start(const std::string& label, std::string* error) {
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
  // The encoder's tag tells the exact length; without one a full scan of the
  // frames does (and is cheap next to decoding).
  tagged_ = MPGImport::EncoderDelay(mh_.get()) >= 0;
  frames_ = MPGImport::Length(mh_.get());
  if (!tagged_ && MPGImport::Scan(mh_.get())) frames_ = MPGImport::Length(mh_.get());
  if (frames_ == 0) {
    *error = "Cannot decode " + label + ": no audio";
    return false;
  }
  return true;
}

Mp3Reader::~Mp3Reader() { Close(); }

void Mp3Reader::Close() {
  std::string why;
  if (open_ && mh_ && !MPGImport::Close(mh_.get(), &why))
    platform::Log::Warning("Closing " + label_ + " failed: " + why);
  open_ = false;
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
    if (ended_ && tagged_ && (delivered_ / channels_) + kTruncationSlack < frames_) {
      error_ = "Cannot decode " + label_ + ": the file is truncated (" + std::to_string(delivered_ / channels_) +
               " of " + std::to_string(frames_) + " samples)";
      return false;
    }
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
    Convert(from, to, n);
    pendingAt_ += n;
    written += n;
  }
  return static_cast<std::int64_t>(written);
}

}  // namespace bb
