#pragma once
// MP3 decoding on several threads. The frames of a Layer III stream are found
// from their headers; the stream is cut into parts at frame boundaries and
// each part is decoded by its own decoder, started some frames early so that
// the bit reservoir (main data up to 511 bytes back) and the filter banks'
// memory hold what a decoder reading from the start would hold; the output of
// those lead-in frames is dropped. The samples are then exactly those of one
// decoder reading the whole stream. Streams the split cannot take (too short,
// free format, not MPEG-1 Layer III, checksummed frames, a format change, junk
// or a cut between frames, a frame borrowing more than the stream holds) are
// refused with the reason, and the caller decodes them in one piece.

#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/song_reader.h"
#include "platform/audio_clip.h"

namespace bb {

namespace platform {
class WorkerPool;
}
class Mp3Reader;

struct Mp3Frames {
  struct Frame {
    std::int64_t offset = 0;    // of the header, in the data
    int size = 0;               // header, side information and main data
    int mainDataBegin = 0;      // bytes of earlier frames' main data it reads
    int mainDataSize = 0;       // main data bytes the frame itself carries
    int sideInfo = 0;           // bytes of side information (checksum not counted)
    bool crc = false;           // a checksum follows the header
  };
  std::vector<Frame> frames;    // the audio frames (an encoder's tag frame is not one)
  int rate = 0;
  int channels = 0;
  int samplesPerFrame = 0;
  // The audio frames the encoder's Xing or Info tag counts, -1 without that count.
  std::int64_t tagFrames = -1;
};

// Every audio frame of `data`; false with `why` when the stream cannot be split.
bool FindMp3Frames(std::span<const std::uint8_t> data, Mp3Frames* frames, std::string* why);

// The first frame a decoder must start on so that frame `first` and all after
// it decode as in one decoder reading from the start (frame 0, or a multiple
// of 8 frames that leaves the reservoir time to fill).
size_t LeadInStart(const Mp3Frames& frames, size_t first);

// The frames [start, end) as a decoder starting on `start` must be fed them:
// each frame whose reservoir that decoder cannot hold yet becomes a frame of
// silence that still carries its bytes (and borrows no more than is there),
// so every frame runs through the filter bank as in a decoder reading from the
// start. `end` is the first frame fed unchanged.
std::vector<std::uint8_t> LeadInBytes(std::span<const std::uint8_t> data, const Mp3Frames& frames, size_t start,
                                      size_t* end);

// Told, on the decoding thread, that the frames from the first asked for up to
// (not including) `upTo` are written, every few frames and once at the end.
using FramesWritten = std::function<void(size_t upTo)>;

// Decodes audio frames [first, last) into `out` (16-bit values x 2^-15,
// interleaved): the values of raw frame sample `skip` onwards land at out[0],
// and those past out's end are dropped. False with `why` when the decoder fails
// or a frame does not give a whole frame of samples.
bool DecodeMp3Frames(std::span<const std::uint8_t> data, const Mp3Frames& frames, size_t first, size_t last,
                     std::int64_t skip, std::span<float> out, std::string* why, size_t start = SIZE_MAX,
                     const FramesWritten& written = nullptr);

// The whole stream as a clip named `name`, decoded in `parts` pieces on
// `pool`'s threads and the calling one, with the length and encoder delay the
// opened `reader` found (a reader that has not counted its frames: the length
// its tag declares, when the tag counts exactly the frames found in `data`); `decoded` (when set) hears of each part as it is done,
// so that work on the samples can go on beside the decoding. Null with `why`
// when the stream cannot be split or a part fails; the caller then decodes it
// in one piece.
std::shared_ptr<platform::AudioClip> DecodeMp3InParallel(std::span<const std::uint8_t> data, const Mp3Reader& reader,
                                                         const std::string& name, platform::WorkerPool& pool,
                                                         int parts, std::string* why,
                                                         const PartDecoded& decoded = nullptr);

}  // namespace bb
