#include "audio/sndfile_reader.h"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>

namespace bb {

namespace {

std::string Seconds(std::int64_t frames, int rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / rate);
  return text;
}

// libsndfile's text without its "Error : " and its full stop.
std::string Reason(SNDFILE* file) {
  std::string text = sf_strerror(file);
  if (text.rfind("Error : ", 0) == 0) text.erase(0, 8);
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

void SndfileReader::Closer::operator()(sf_private_tag* file) const { sf_close(file); }

SndfileReader::~SndfileReader() = default;

std::unique_ptr<SndfileReader> SndfileReader::Open(const std::string& path, std::string* error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    *error = "Cannot open " + path + ": no such file";
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *error = "Cannot open " + path + ": not a file";
    return nullptr;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    *error = "Cannot open " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  std::unique_ptr<SndfileReader> reader(new SndfileReader());
  reader->file_.reset(file);
  reader->label_ = path;
  reader->channels_ = info.channels;
  reader->rate_ = info.samplerate;
  if (info.channels <= 0 || info.samplerate <= 0) {
    *error = "Cannot open " + path + ": no audio in it";
    return nullptr;
  }
  // libsndfile reports an unknown length as the largest count it can hold.
  reader->frames_ = info.frames > 0 && info.frames < SF_COUNT_MAX ? info.frames : -1;
  if (info.frames == 0) {
    *error = "Cannot open " + path + ": no audio in it";
    return nullptr;
  }
  const int major = info.format & SF_FORMAT_TYPEMASK;
  reader->exactLength_ = major == SF_FORMAT_FLAC || major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
  // Float files hold values past full scale now and then; keep them as they are.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
  return reader;
}

std::int64_t SndfileReader::Read(std::span<float> out, size_t offset, size_t count) {
  if (!file_) {
    error_ = "Cannot decode " + label_ + ": the file is closed";
    return -1;
  }
  if (ended_ || count == 0) return 0;
  const auto frames = static_cast<sf_count_t>(count / static_cast<size_t>(channels_));
  if (frames == 0) return 0;
  const sf_count_t got = sf_readf_float(file_.get(), out.data() + offset, frames);
  if (got < 0) {
    error_ = "Cannot decode " + label_ + ": " + sf_strerror(file_.get());
    return -1;
  }
  delivered_ += got;
  if (got < frames) {
    ended_ = true;
    // A decoder that lost its way stops early; a lossless file that stops short of its
    // own header's length was cut off. Either way the song is not whole.
    const int code = sf_error(file_.get());
    if (code != SF_ERR_NO_ERROR) {
      error_ = "Cannot decode " + label_ + ": the file is damaged or cut short (" + Reason(file_.get()) + " after " +
               Seconds(delivered_, rate_) + ")";
      return -1;
    }
    if (exactLength_ && frames_ > 0 && delivered_ < frames_) {
      error_ = "Cannot decode " + label_ + ": the file is cut short (it ends after " + Seconds(delivered_, rate_) +
               " of " + Seconds(frames_, rate_) + ")";
      return -1;
    }
  }
  return got * channels_;
}

void SndfileReader::Close() { file_.reset(); }

}  // namespace bb
