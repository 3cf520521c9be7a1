#include "audio/mp3_frames.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <new>

#include "audio/mp3_reader.h"
#include "audio/mpg_import.h"
#include "platform/worker_pool.h"

namespace bb {

namespace {

// Samples the decoder itself adds before the encoder's delay (the synthesis
// filter bank's own delay); trimmed together with the encoder's delay.
constexpr std::int64_t kDecoderDelay = 529;
// Fewer frames than this per part would spend more on lead-in than they save.
constexpr size_t kLeastFramesPerPart = 64;
// The synthesis filter bank of the decoder keeps its history in a ring of
// sixteen blocks and one frame moves it by 4 (MPEG-1) or 2 (MPEG-2) blocks:
// a part's decoder starts a multiple of 8 frames after the first one, so its
// ring stands where a decoder reading from the start has it.
constexpr size_t kRingPeriod = 8;
// Frames decoded between two reports of what is written: about 300 KB of
// stereo samples, so work on them finds them in the cache.
constexpr size_t kReportEvery = 32;

struct Header {
  int version = 0;  // 1 = MPEG-1, 2 = MPEG-2, 25 = MPEG-2.5
  int rate = 0;
  int channels = 0;
  int size = 0;
  int sideInfo = 0;  // bytes of side information after the header (and CRC)
  bool free = false;
  bool crc = false;  // two bytes of checksum between header and side information
};

bool ParseHeader(const std::uint8_t* p, Header* h) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  const int versionBits = (p[1] >> 3) & 3;
  const int layerBits = (p[1] >> 1) & 3;
  const bool crc = (p[1] & 1) == 0;
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  const int padding = (p[2] >> 1) & 1;
  const int mode = p[3] >> 6;
  if (versionBits == 1 || layerBits != 1 || bitrateIndex == 15 || rateIndex == 3) return false;
  static constexpr int kRates[3] = {44100, 48000, 32000};
  static constexpr int kBitRates1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static constexpr int kBitRates2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  h->version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  h->rate = kRates[rateIndex] / (h->version == 1 ? 1 : h->version == 2 ? 2 : 4);
  h->channels = mode == 3 ? 1 : 2;
  h->free = bitrateIndex == 0;
  h->crc = crc;
  const int kbps = h->version == 1 ? kBitRates1[bitrateIndex] : kBitRates2[bitrateIndex];
  h->size = (h->version == 1 ? 144000 : 72000) * kbps / h->rate + padding;
  h->sideInfo = (crc ? 2 : 0) + (h->version == 1 ? (h->channels == 1 ? 17 : 32) : (h->channels == 1 ? 9 : 17));
  return true;
}

bool HasTag(std::span<const std::uint8_t> frame, size_t at, const char* tag) {
  return at + 4 <= frame.size() && std::equal(tag, tag + 4, frame.begin() + static_cast<std::ptrdiff_t>(at));
}

std::int64_t BigEndian32(std::span<const std::uint8_t> bytes, size_t at) {
  return (std::int64_t{bytes[at]} << 24) | (std::int64_t{bytes[at + 1]} << 16) | (std::int64_t{bytes[at + 2]} << 8) |
         std::int64_t{bytes[at + 3]};
}

// The frame count of a Xing or Info tag at `at` (its flags' lowest bit says one follows), or -1.
std::int64_t TagFrameCount(std::span<const std::uint8_t> frame, size_t at) {
  if (at + 12 > frame.size() || (frame[at + 7] & 1) == 0) return -1;
  return BigEndian32(frame, at + 8);
}

}  // namespace

bool FindMp3Frames(std::span<const std::uint8_t> data, Mp3Frames* out, std::string* why) {
  *out = Mp3Frames{};
  size_t at = 0;
  // An ID3v2 tag (its size is in four 7-bit bytes; a footer adds ten more).
  if (data.size() >= 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') {
    at = 10 + ((static_cast<size_t>(data[6] & 0x7F) << 21) | (static_cast<size_t>(data[7] & 0x7F) << 14) |
               (static_cast<size_t>(data[8] & 0x7F) << 7) | static_cast<size_t>(data[9] & 0x7F));
    if (data[5] & 0x10) at += 10;
  }
  // The end: an ID3v1 tag is not audio.
  size_t end = data.size();
  if (end >= at + 128 && std::equal(data.end() - 128, data.end() - 125, "TAG")) end -= 128;
  Header first;
  bool tagChecked = false;
  std::int64_t mainData = 0;  // main data bytes of the audio frames so far
  while (at < end) {
    Header h;
    if (end - at < 4 || !ParseHeader(&data[at], &h)) {
      *why = out->frames.empty() ? "the stream does not start with a Layer III frame" : "data between frames";
      return false;
    }
    if (h.free) {
      *why = "free-format stream";
      return false;
    }
    // Half-rate streams (MPEG-2 and 2.5) and frames with checksums: the
    // decoder treats their silent lead-in frames differently, and the last
    // bit of a sample can then differ from one reading from the start.
    if (h.version != 1) {
      *why = "half-rate stream";
      return false;
    }
    if (h.crc) {
      *why = "frames with checksums";
      return false;
    }
    if (out->frames.empty() && !tagChecked) {
      first = h;
    } else if (h.version != first.version || h.rate != first.rate || h.channels != first.channels) {
      *why = "the stream changes its format";
      return false;
    }
    if (static_cast<size_t>(h.size) > end - at) {
      *why = "the last frame is cut short";
      return false;
    }
    const std::uint8_t* p = &data[at + 4 + (h.crc ? 2 : 0)];
    const int mainDataBegin = (p[0] << 1) | (p[1] >> 7);
    const auto frame = data.subspan(at, static_cast<size_t>(h.size));
    // An encoder's tag where the side information would be: not audio.
    const size_t sideAt = 4 + static_cast<size_t>(h.sideInfo);
    if (!tagChecked && (HasTag(frame, sideAt, "Xing") || HasTag(frame, sideAt, "Info") || HasTag(frame, 36, "VBRI"))) {
      if (HasTag(frame, sideAt, "Xing") || HasTag(frame, sideAt, "Info")) out->tagFrames = TagFrameCount(frame, sideAt);
      tagChecked = true;
      at += static_cast<size_t>(h.size);
      continue;
    }
    tagChecked = true;
    const int mainDataSize = h.size - 4 - h.sideInfo;
    if (mainDataSize < 0) {
      *why = "a frame smaller than its side information";
      return false;
    }
    // A frame that reads main data from before the first one is damaged: the
    // decoder drops it, and the split could not tell what that leaves behind.
    if (mainDataBegin > mainData) {
      *why = "a frame reads main data the stream does not hold";
      return false;
    }
    mainData += mainDataSize;
    out->frames.push_back({static_cast<std::int64_t>(at), h.size, mainDataBegin, mainDataSize,
                           h.sideInfo - (h.crc ? 2 : 0), h.crc});
    at += static_cast<size_t>(h.size);
  }
  if (out->frames.empty()) {
    *why = "no audio frames";
    return false;
  }
  out->rate = first.rate;
  out->channels = first.channels;
  out->samplesPerFrame = 1152;
  return true;
}

namespace {

// Main data bytes a decoder that starts on `start` holds correctly when it
// reaches each frame, and what the frames must borrow at most; the first
// frame at or after `start` that decodes as the stream says (or SIZE_MAX).
size_t FirstWholeFrame(const Mp3Frames& frames, size_t start, size_t limit, std::vector<int>* borrow) {
  std::int64_t held = 0;  // main data bytes of earlier frames the decoder holds correctly
  for (size_t k = start; k < std::min(limit, frames.frames.size()); ++k) {
    const auto& f = frames.frames[k];
    if (k > start && f.mainDataBegin <= held) return k;
    const int borrows = k == start ? 0 : static_cast<int>(std::min<std::int64_t>(f.mainDataBegin, held));
    if (borrow) borrow->push_back(borrows);
    held = f.mainDataSize + borrows;
  }
  return SIZE_MAX;
}

}  // namespace

size_t LeadInStart(const Mp3Frames& frames, size_t first) {
  // The two frames before `first` must decode as the stream says: the one
  // just before leaves its overlap and filter history to `first`.
  if (first < 2) return 0;
  for (size_t start = (first - 2) - (first - 2) % kRingPeriod; start > 0; start -= kRingPeriod) {
    const size_t whole = FirstWholeFrame(frames, start, first, nullptr);
    if (whole != SIZE_MAX && whole + 2 <= first) return start;
  }
  return 0;  // as a decoder reading from the start
}

std::vector<std::uint8_t> LeadInBytes(std::span<const std::uint8_t> data, const Mp3Frames& frames, size_t start,
                                      size_t* end) {
  std::vector<int> borrow;
  *end = start == 0 ? 0 : FirstWholeFrame(frames, start, frames.frames.size(), &borrow);
  if (*end == SIZE_MAX) *end = frames.frames.size();
  if (*end == start) return {};
  const auto& from = frames.frames[start];
  const auto& last = frames.frames[*end - 1];
  std::vector<std::uint8_t> bytes(data.begin() + from.offset, data.begin() + last.offset + last.size);
  for (size_t k = start; k < *end; ++k) {
    const auto& f = frames.frames[k];
    std::uint8_t* frame = bytes.data() + (f.offset - from.offset);
    std::uint8_t* side = frame + 4 + (f.crc ? 2 : 0);
    // Nothing but what it borrows: no scale factors, no spectrum, so it
    // decodes to silence without reading any main data.
    std::fill(side, side + f.sideInfo, std::uint8_t{0});
    const int b = borrow[k - start];
    side[0] = static_cast<std::uint8_t>(b >> 1);
    side[1] = static_cast<std::uint8_t>((b & 1) << 7);
  }
  return bytes;
}

bool DecodeMp3Frames(std::span<const std::uint8_t> data, const Mp3Frames& frames, size_t first, size_t last,
                     std::int64_t skip, std::span<float> out, std::string* why, size_t start,
                     const FramesWritten& written) {
  if (start > first) start = LeadInStart(frames, first);
  auto mh = MPGImport::New(why);
  if (!mh || !MPGImport::OpenFeed(mh.get(), frames.rate, frames.channels, why)) return false;
  size_t unchanged = start;
  const auto leadIn = LeadInBytes(data, frames, start, &unchanged);
  if (!leadIn.empty() && !MPGImport::Feed(mh.get(), leadIn.data(), leadIn.size(), why)) return false;
  // Two frames more than the part when the stream has them: a decoder that
  // has just found its first frame checks that another one follows. Past the
  // last frame, a few bytes of nothing tell it that frame is whole.
  const size_t fedEnd = std::min(last + 2, frames.frames.size());
  if (unchanged < fedEnd) {
    const auto& from = frames.frames[unchanged];
    const auto& to = frames.frames[fedEnd - 1];
    const auto bytes =
        data.subspan(static_cast<size_t>(from.offset), static_cast<size_t>(to.offset + to.size - from.offset));
    if (!MPGImport::Feed(mh.get(), bytes.data(), bytes.size(), why)) return false;
  }
  static constexpr std::uint8_t kTail[4] = {0, 0, 0, 0};
  if (!MPGImport::Feed(mh.get(), kTail, sizeof kTail, why)) return false;

  const size_t valuesPerFrame = static_cast<size_t>(frames.samplesPerFrame) * static_cast<size_t>(frames.channels);
  size_t frame = start;
  while (frame < last) {
    const unsigned char* audio = nullptr;
    size_t size = 0;
    const auto result = MPGImport::DecodeFrame(mh.get(), &audio, &size, why);
    if (result == MPGImport::FrameResult::NewFormat) continue;
    if (result == MPGImport::FrameResult::Failed) return false;
    if (result == MPGImport::FrameResult::NeedMore) {
      *why = "frame " + std::to_string(frame) + " did not decode";
      return false;
    }
    if (size != valuesPerFrame * 2) {
      *why = "frame " + std::to_string(frame) + " gave " + std::to_string(size) + " bytes";
      return false;
    }
    if (frame >= first) {
      // Raw sample index of this frame's first value, relative to out[0].
      const std::int64_t at = (static_cast<std::int64_t>(frame) * frames.samplesPerFrame - skip) * frames.channels;
      const auto* values = reinterpret_cast<const std::int16_t*>(audio);
      const std::int64_t lo = std::max<std::int64_t>(at, 0);
      const std::int64_t hi = std::min<std::int64_t>(at + static_cast<std::int64_t>(valuesPerFrame),
                                                     static_cast<std::int64_t>(out.size()));
      MPGImport::ToFloats(values + (lo - at), out.data() + lo, static_cast<size_t>(hi - lo));
    }
    ++frame;
    if (written && frame > first && ((frame - first) % kReportEvery == 0 || frame == last)) written(frame);
  }
  return true;
}

std::shared_ptr<platform::AudioClip> DecodeMp3InParallel(std::span<const std::uint8_t> data, const Mp3Reader& reader,
                                                         const std::string& name, platform::WorkerPool& pool,
                                                         int parts, std::string* why, const PartDecoded& decoded) {
  Mp3Frames frames;
  if (!FindMp3Frames(data, &frames, why)) return nullptr;
  if (frames.rate != reader.sampleRate() || frames.channels != reader.channels()) {
    *why = "the frames disagree with the decoder about the format";
    return nullptr;
  }
  const size_t count = frames.frames.size();
  parts = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(parts, 1)), count / kLeastFramesPerPart));
  if (parts < 2) {
    *why = "too short to split";
    return nullptr;
  }
  std::int64_t length = reader.samplesPerChannel();
  if (!reader.framesCounted()) {
    // Nobody has counted the frames the file holds: the tag's length is theirs
    // when it counts exactly the frames found here.
    if (reader.declaredSamples() < 0 || frames.tagFrames != static_cast<std::int64_t>(count)) {
      *why = "the frames are not counted and the tag does not count them either";
      return nullptr;
    }
    length = reader.declaredSamples();
  }
  const std::int64_t skip = reader.encoderDelay() >= 0 ? reader.encoderDelay() + kDecoderDelay : 0;
  const std::int64_t raw = static_cast<std::int64_t>(count) * frames.samplesPerFrame;
  // The decoder trims the encoder's delay and padding where the tag says the
  // song ends; a stream that runs on past that (songs joined together) is
  // trimmed in its middle, which only a decoder reading it whole reproduces.
  if (reader.declaredSamples() >= 0 && reader.declaredSamples() != length) {
    *why = "the stream runs on past the length its tag declares";
    return nullptr;
  }
  if (length <= 0 || length > INT_MAX || skip + length > raw) {
    *why = "the frames disagree with the decoder about the length";
    return nullptr;
  }
  auto clip = platform::AudioClip::CreateForOverwrite(name, static_cast<int>(length), frames.channels, frames.rate);
  if (!clip) {
    *why = "no clip";
    return nullptr;
  }
  const auto samples = clip->MutableSamples();

  const std::int64_t perFrame = frames.samplesPerFrame;
  const std::string failure = pool.RunParts(parts, [&](int part, std::string* partFailure) {
    const size_t first = count * static_cast<size_t>(part) / static_cast<size_t>(parts);
    const size_t last = count * static_cast<size_t>(part + 1) / static_cast<size_t>(parts);
    // Each stretch the part's decoder has written is passed on at once.
    bool listening = static_cast<bool>(decoded);
    const auto written = [&](size_t upTo) {
      if (!listening) return;
      try {
        decoded(samples, static_cast<std::int64_t>(first) * perFrame - skip,
                static_cast<std::int64_t>(upTo) * perFrame - skip);
      } catch (const std::exception&) {
        listening = false;  // the listener's loss (it misses the rest of the part); the samples are sound
      }
    };
    return DecodeMp3Frames(data, frames, first, last, skip, samples, partFailure, SIZE_MAX, written);
  });
  if (!failure.empty()) {
    *why = failure;
    clip->Destroy();
    return nullptr;
  }
  return clip;
}

}  // namespace bb
