/*
 * Wraps libmpg123 as functions without an object of their own: the stream's state lives in the
 * handle the caller owns, or in the Memory it passes. There are two routes through them. A whole
 * stream goes New, one of the opens, FixFormat, then Read until Done; a hand-fed one goes New,
 * OpenFeed, then Feed and DecodeFrame in turn. Library codes become a bool or a result enum, and
 * `error` is written only on failure.
 */
#include "audio/mpg_import.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/wide_clones.h"

namespace bb {

namespace {

// Returning 0 is how libmpg123 learns of the end of the data. With 10 bytes held, position 8 and a
// size of 4096, the clamp gives 2 and position becomes 10; the next call gives 0.
mpg123_ssize_t MemoryRead(void* handle, void* buffer, size_t size) {
  auto* m = static_cast<MPGImport::Memory*>(handle);
  const auto left = static_cast<std::int64_t>(m->bytes.size()) - m->position;
  const auto n = static_cast<size_t>(std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(size)));
  if (n > 0) std::memcpy(buffer, m->bytes.data() + m->position, n);
  m->position += static_cast<std::int64_t>(n);
  return static_cast<mpg123_ssize_t>(n);
}

// A refused seek leaves the position as it was. Seeking exactly to the end is allowed, and the
// next read then gives 0 bytes.
off_t MemorySeek(void* handle, off_t offset, int whence) {
  auto* m = static_cast<MPGImport::Memory*>(handle);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = m->position;
  else if (whence == SEEK_END) base = static_cast<std::int64_t>(m->bytes.size());
  else if (whence != SEEK_SET) return -1;
  const std::int64_t to = base + offset;
  if (to < 0 || to > static_cast<std::int64_t>(m->bytes.size())) return -1;
  m->position = to;
  return static_cast<off_t>(to);
}

// Sixteen at a time (a fixed count the compiler turns into vector code, twice as
// wide with AVX2), then the rest; every value is the same either way (the
// conversion and the product by a power of two are exact).
BB_WIDE_CLONES void Convert(const std::int16_t* __restrict from, float* __restrict to, size_t n) {
  // -32768 becomes exactly -1.0 and 32767 just under 1.0, so the result stays within [-1, 1).
  constexpr float kScale = 1.0f / 32768.0f;
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    for (size_t k = 0; k < 16; ++k) to[i + k] = static_cast<float>(from[i + k]) * kScale;
  // For n = 35 the blocks cover 0 to 31 and this loop the last 3.
  for (; i < n; ++i) to[i] = static_cast<float>(from[i]) * kScale;
}

}  // namespace

void MPGImport::ToFloats(const std::int16_t* from, float* to, size_t count) { Convert(from, to, count); }

void MPGImport::HandleDeleter::operator()(mpg123_handle_struct* mh) const { mpg123_delete(mh); }

std::string MPGImport::ErrorText(mpg123_handle_struct* mh, int code) {
  // MPG123_ERR only says that something failed; the detail is kept in the handle, so it has to be
  // asked. Other codes carry their own meaning and need no handle.
  if (mh && code == MPG123_ERR) return mpg123_strerror(mh);
  return mpg123_plain_strerror(code);
}

MPGImport::Handle MPGImport::New(std::string* error) {
  static std::once_flag once;
  // Kept beside the flag because the library is initialised a single time: if that failed, later
  // calls report the same error instead of trying again.
  static int initResult = MPG123_OK;
  std::call_once(once, [] { initResult = mpg123_init(); });
  if (initResult != MPG123_OK) {
    *error = ErrorText(nullptr, initResult);
    return nullptr;
  }
  int code = MPG123_OK;
  // Owned from here on, so the early return below also deletes the handle.
  Handle mh(mpg123_new(nullptr, &code));
  if (!mh) {
    *error = ErrorText(nullptr, code);
    return nullptr;
  }
  // Errors reach the game's log through the reader; the library stays quiet.
  if ((code = mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0)) != MPG123_OK) {
    *error = ErrorText(mh.get(), code);
    return nullptr;
  }
  return mh;
}

bool MPGImport::Open(mpg123_handle_struct* mh, const std::string& path, std::string* error) {
  const int code = mpg123_open(mh, path.c_str());
  if (code != MPG123_OK) *error = ErrorText(mh, code);
  return code == MPG123_OK;
}

bool MPGImport::OpenFd(mpg123_handle_struct* mh, int fd, std::string* error) {
  const int code = mpg123_open_fd(mh, fd);
  if (code != MPG123_OK) *error = ErrorText(mh, code);
  return code == MPG123_OK;
}

bool MPGImport::Open(mpg123_handle_struct* mh, Memory* memory, std::string* error) {
  // The callbacks must be in place before the handle is opened on `memory`. The null cleanup
  // function means the library never frees it; it stays the caller's.
  int code = mpg123_replace_reader_handle(mh, &MemoryRead, &MemorySeek, nullptr);
  if (code == MPG123_OK) code = mpg123_open_handle(mh, memory);
  if (code != MPG123_OK) *error = ErrorText(mh, code);
  return code == MPG123_OK;
}

bool MPGImport::FixFormat(mpg123_handle_struct* mh, long* rate, int* channels, std::string* error) {
  int encoding = 0;
  // Reads on to the first frame to learn the format, so the stream must already be open. `rate`
  // and `channels` may be filled in even when the format is then refused.
  int code = mpg123_getformat(mh, rate, channels, &encoding);
  if (code == MPG123_OK && (*channels < 1 || *channels > 2 || *rate <= 0)) {
    *error = "unsupported stream format";
    return false;
  }
  if (code == MPG123_DONE) {
    // The decoder ran through the whole input without finding one frame.
    *error = "no MP3 audio found";
    return false;
  }
  // Clearing every accepted format first leaves the one set next as the only output, so the
  // decoder cannot choose another encoding or rate. Read then yields 16-bit samples, 2 bytes per
  // channel.
  if (code == MPG123_OK) code = mpg123_format_none(mh);
  if (code == MPG123_OK) code = mpg123_format(mh, *rate, *channels, MPG123_ENC_SIGNED_16);
  if (code != MPG123_OK) *error = ErrorText(mh, code);
  return code == MPG123_OK;
}

size_t MPGImport::OutBlock(mpg123_handle_struct* mh) { return mpg123_outblock(mh); }

std::int64_t MPGImport::Length(mpg123_handle_struct* mh) {
  const off_t n = mpg123_length(mh);
  // Folds every negative library code into the single value -1.
  return n < 0 ? -1 : static_cast<std::int64_t>(n);
}

bool MPGImport::Scan(mpg123_handle_struct* mh) { return mpg123_scan(mh) == MPG123_OK; }

long MPGImport::EncoderDelay(mpg123_handle_struct* mh) {
  long value = -1;
  double unused = 0;
  // The library call fills both an integer and a floating-point slot; only the integer matters for
  // this key.
  if (mpg123_getstate(mh, MPG123_ENC_DELAY, &value, &unused) != MPG123_OK) return -1;
  return value;
}

bool MPGImport::Close(mpg123_handle_struct* mh, std::string* error) {
  const int code = mpg123_close(mh);
  if (code != MPG123_OK) *error = ErrorText(mh, code);
  return code == MPG123_OK;
}

MPGImport::ReadResult MPGImport::Read(mpg123_handle_struct* mh, unsigned char* buffer, size_t size, size_t* done,
                                      std::string* error) {
  *done = 0;
  // `done` holds the library's own count whatever the result, so look at it before acting on a
  // result other than Data.
  const int code = mpg123_read(mh, buffer, size, done);
  switch (code) {
    case MPG123_OK: return ReadResult::Data;
    case MPG123_NEW_FORMAT: return ReadResult::NewFormat;
    case MPG123_DONE: return ReadResult::Done;
    default: *error = ErrorText(mh, code); return ReadResult::Failed;
  }
}

bool MPGImport::OpenFeed(mpg123_handle_struct* mh, long rate, int channels, std::string* error) {
  // Gapless decoding would trim the encoder's delay and padding, and the caller wants every frame
  // in full. The flag and the format are set before the feed opens; the rate and channels come
  // from the caller, as there is no data yet to ask.
  int code = mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  if (code == MPG123_OK) code = mpg123_format_none(mh);
  if (code == MPG123_OK) code = mpg123_format(mh, rate, channels, MPG123_ENC_SIGNED_16);
  if (code == MPG123_OK) code = mpg123_open_feed(mh);
  if (code != MPG123_OK) *error = ErrorText(mh, code);
  return code == MPG123_OK;
}

bool MPGImport::Feed(mpg123_handle_struct* mh, const std::uint8_t* data, size_t size, std::string* error) {
  // Only hands over bytes; the samples come out of DecodeFrame.
  const int code = mpg123_feed(mh, data, size);
  if (code != MPG123_OK) *error = ErrorText(mh, code);
  return code == MPG123_OK;
}

MPGImport::FrameResult MPGImport::DecodeFrame(mpg123_handle_struct* mh, const unsigned char** audio, size_t* bytes,
                                              std::string* error) {
  off_t frame = 0;
  unsigned char* out = nullptr;
  *bytes = 0;
  // `out` points into the decoder's own buffer, so the caller must not free it. It stays null if
  // the library sets nothing.
  const int code = mpg123_decode_frame(mh, &frame, &out, bytes);
  *audio = out;
  switch (code) {
    case MPG123_OK: return FrameResult::Frame;
    case MPG123_NEW_FORMAT: return FrameResult::NewFormat;
    // Not an error: Feed more bytes and call again.
    case MPG123_NEED_MORE: return FrameResult::NeedMore;
    default: *error = ErrorText(mh, code); return FrameResult::Failed;
  }
}

}  // namespace bb
