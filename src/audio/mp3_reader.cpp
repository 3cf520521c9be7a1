#include "audio/mp3_reader.h"

#include <cstring>
#include <filesystem>

namespace bb {

namespace {

// A file that declares its length in the encoder's tag but ends this many
// samples short of it has lost its end.
constexpr std::int64_t kTruncationSlack = 1152;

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
  block_.resize(MPGImport::OutBlock(mh_.get()));
  if (block_.empty()) {
    *error = "Cannot decode " + label + ": no output block size";
    return false;
  }
  const std::int64_t declared = MPGImport::Length(mh_.get());
  const bool tagged = MPGImport::EncoderDelay(mh_.get()) >= 0;
  // A full scan gives the exact length, also of files without a length tag.
  frames_ = MPGImport::Scan(mh_.get()) ? MPGImport::Length(mh_.get()) : declared;
  if (tagged && declared > 0 && frames_ >= 0 && frames_ + kTruncationSlack < declared) {
    *error = "Cannot decode " + label + ": the file is truncated (" + std::to_string(frames_) + " of " +
             std::to_string(declared) + " samples)";
    return false;
  }
  if (frames_ == 0) {
    *error = "Cannot decode " + label + ": no audio";
    return false;
  }
  return true;
}

Mp3Reader::~Mp3Reader() { Close(); }

void Mp3Reader::Close() {
  if (open_ && mh_) MPGImport::Close(mh_.get());
  open_ = false;
}

bool Mp3Reader::Refill() {
  while (!ended_) {
    size_t done = 0;
    const auto result = MPGImport::Read(mh_.get(), block_.data(), block_.size(), &done, &error_);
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
  constexpr float kScale = 1.0f / 32768.0f;
  size_t written = 0;
  while (written < count) {
    if (pendingAt_ == pendingEnd_) {
      if (ended_) break;
      if (!Refill()) return -1;
      if (pendingAt_ == pendingEnd_) break;
    }
    const size_t n = std::min(count - written, pendingEnd_ - pendingAt_);
    float* to = out.data() + offset + written;
    const unsigned char* from = block_.data() + 2 * pendingAt_;
    for (size_t i = 0; i < n; ++i) {
      std::int16_t v;
      std::memcpy(&v, from + 2 * i, 2);  // the decoder writes native byte order
      to[i] = static_cast<float>(v) * kScale;
    }
    pendingAt_ += n;
    written += n;
  }
  return static_cast<std::int64_t>(written);
}

}  // namespace bb
