#pragma once
// The thin binding to the system's libmpg123: the decoder handle as an owning
// type, the calls the MP3 reader makes with their return codes turned into
// readable errors, and the reader callbacks that let the decoder read MP3
// data held in memory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct mpg123_handle_struct;

namespace bb {

class MPGImport {
 public:
  struct HandleDeleter {
    void operator()(mpg123_handle_struct* mh) const;
  };
  using Handle = std::unique_ptr<mpg123_handle_struct, HandleDeleter>;

  // mpg123_init once per process, then mpg123_new with the default decoder and
  // the library's own console output switched off. Null and `error` on failure.
  static Handle New(std::string* error);

  // MP3 data in memory, read through the replaced reader. `data` must outlive the open stream.
  struct Memory {
    std::vector<std::uint8_t> bytes;
    std::int64_t position = 0;
  };

  static bool Open(mpg123_handle_struct* mh, const std::string& path, std::string* error);
  static bool Open(mpg123_handle_struct* mh, Memory* memory, std::string* error);
  // A file the caller has opened (and keeps open until Close).
  static bool OpenFd(mpg123_handle_struct* mh, int fd, std::string* error);
  // The stream's rate and channels, and output fixed to signed 16-bit at both.
  static bool FixFormat(mpg123_handle_struct* mh, long* rate, int* channels, std::string* error);
  static size_t OutBlock(mpg123_handle_struct* mh);
  // Samples per channel, or -1 when the library cannot tell.
  static std::int64_t Length(mpg123_handle_struct* mh);
  // Scans every frame so Length is exact; false when the stream cannot be scanned.
  static bool Scan(mpg123_handle_struct* mh);
  // Encoder delay from the encoder's tag, or -1 when the file has none.
  static long EncoderDelay(mpg123_handle_struct* mh);
  static bool Close(mpg123_handle_struct* mh, std::string* error);

  enum class ReadResult { Data, NewFormat, Done, Failed };
  static ReadResult Read(mpg123_handle_struct* mh, unsigned char* buffer, size_t size, size_t* done,
                         std::string* error);

  // A decoder fed by hand (Feed) that gives every frame's samples untrimmed,
  // as signed 16-bit at the given rate and channel count.
  static bool OpenFeed(mpg123_handle_struct* mh, long rate, int channels, std::string* error);
  static bool Feed(mpg123_handle_struct* mh, const std::uint8_t* data, size_t size, std::string* error);
  enum class FrameResult { Frame, NewFormat, NeedMore, Failed };
  // The next frame's samples (`audio`, `bytes`), valid until the next call.
  static FrameResult DecodeFrame(mpg123_handle_struct* mh, const unsigned char** audio, size_t* bytes,
                                 std::string* error);

  static std::string ErrorText(mpg123_handle_struct* mh, int code);
  // The decoder's 16-bit values as floats (x 2^-15), `count` of them.
  static void ToFloats(const std::int16_t* from, float* to, size_t count);
};

}  // namespace bb
