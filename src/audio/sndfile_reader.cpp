#include "audio/sndfile_reader.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/worker_pool.h"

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
  reader->format_ = info.format;
  // A FLAC decoder starts on the frame that holds the sample and decodes up to
  // it; a Vorbis one on the page before, its first block only priming the
  // overlap. An Opus decoder needs a stretch of pre-roll to settle and still
  // gives slightly other samples, so an Opus file is read from the start.
  reader->seeksExactly_ = reader->exactLength_ || (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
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

namespace {

// Parts are at least this many sample frames (1.5 s at 44.1 kHz), and a part
// reports what it has written every kStretch frames (~0.75 s; 256 KB of
// stereo floats, still in the cache when the listener reads them).
constexpr std::int64_t kLeastFramesPerPart = 65536;
constexpr std::int64_t kStretch = 32768;

// Ogg's page checksum: CRC-32, polynomial 0x04c11db7, not reflected, from 0.
std::uint32_t OggCrc(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  for (const std::uint8_t b : bytes) crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xffu];
  return crc;
}

// Empty when the file is one Ogg stream of whole pages, one after another to
// its end, each with its checksum right and numbered after the one before;
// else what is wrong. A decoder reading from the start drops a damaged page and
// runs on with the samples after it early, which one started past it would not
// do, so only a whole stream is split.
std::string OggPagesWhole(std::span<const std::uint8_t> data) {
  const auto u32 = [&](size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
  };
  constexpr size_t kHeader = 27;
  std::uint32_t serial = 0, sequence = 0;
  for (size_t at = 0, page = 0; at < data.size(); ++page) {
    if (data.size() - at < kHeader || std::memcmp(&data[at], "OggS", 4) != 0 || data[at + 4] != 0) {
      return "page " + std::to_string(page) + " is damaged";
    }
    const size_t segments = data[at + 26];
    if (data.size() - at < kHeader + segments) return "page " + std::to_string(page) + " is cut short";
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += data[at + kHeader + i];
    const size_t size = kHeader + segments + body;
    if (data.size() - at < size) return "page " + std::to_string(page) + " is cut short";
    static constexpr std::uint8_t kZeros[4] = {0, 0, 0, 0};
    std::uint32_t crc = OggCrc(data.subspan(at, 22));
    crc = OggCrc(kZeros, crc);
    crc = OggCrc(data.subspan(at + 26, size - 26), crc);
    if (crc != u32(at + 22)) return "page " + std::to_string(page) + " is damaged";
    if (page == 0) {
      serial = u32(at + 14);
    } else if (u32(at + 14) != serial) {
      return "it holds more than one stream";
    } else if (u32(at + 18) != sequence + 1) {
      return "pages are missing before page " + std::to_string(page);
    }
    sequence = u32(at + 18);
    at += size;
  }
  return {};
}

// The same for the file at `path`, mapped (an hour of Vorbis is some 60 MB).
std::string OggPagesWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "it cannot be opened again";
  struct stat st {};
  void* map = ::fstat(fd, &st) == 0 && st.st_size > 0
                  ? ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                  : MAP_FAILED;
  ::close(fd);
  if (map == MAP_FAILED) return "it cannot be read again";
  const std::string why =
      OggPagesWhole(std::span(static_cast<const std::uint8_t*>(map), static_cast<size_t>(st.st_size)));
  ::munmap(map, static_cast<size_t>(st.st_size));
  return why;
}

}  // namespace

std::shared_ptr<platform::AudioClip> DecodeSndfileInParallel(const SndfileReader& reader, const std::string& name,
                                                             platform::WorkerPool& pool, int parts, std::string* why,
                                                             const PartDecoded& decoded) {
  if (!reader.seeksExactly()) {
    *why = "its decoder cannot start at any sample";
    return nullptr;
  }
  const std::int64_t length = reader.samplesPerChannel();
  if (length <= 0 || length > INT_MAX) {
    *why = "its length is not known";
    return nullptr;
  }
  parts = static_cast<int>(std::min<std::int64_t>(std::max(parts, 1), length / kLeastFramesPerPart));
  if (parts < 2) {
    *why = "too short to split";
    return nullptr;
  }
  const int channels = reader.channels();
  auto clip = platform::AudioClip::CreateForOverwrite(name, static_cast<int>(length), channels, reader.sampleRate());
  if (!clip) {
    *why = "no clip";
    return nullptr;
  }
  const auto samples = clip->MutableSamples();
  // A Vorbis file's pages are checked beside the parts, as one more part.
  const bool checkPages = (reader.format_ & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
  const std::string failure = pool.RunParts(parts + (checkPages ? 1 : 0), [&](int part, std::string* partFailure) {
    if (part == parts) {
      *partFailure = OggPagesWhole(reader.label());
      return partFailure->empty();
    }
    const std::int64_t first = length * part / parts;
    const std::int64_t end = length * (part + 1) / parts;
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SndfileReader::Closer> file(sf_open(reader.label().c_str(), SFM_READ, &info));
    if (!file) {
      *partFailure = "it cannot be opened again";
      return false;
    }
    if (info.frames != length || info.channels != channels || info.samplerate != reader.sampleRate() ||
        info.format != reader.format_) {
      *partFailure = "it changed while it was read";
      return false;
    }
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_FALSE);
    if (sf_seek(file.get(), first, SEEK_SET) != first) {
      *partFailure = "its decoder could not start at sample " + std::to_string(first);
      return false;
    }
    bool listening = static_cast<bool>(decoded);
    for (std::int64_t at = first; at < end;) {
      const std::int64_t want = std::min(kStretch, end - at);
      const sf_count_t got =
          sf_readf_float(file.get(), samples.data() + static_cast<size_t>(at) * static_cast<size_t>(channels), want);
      if (got != want) {
        *partFailure = "a part broke off at sample " + std::to_string(at + std::max<sf_count_t>(got, 0));
        return false;
      }
      at += got;
      if (!listening) continue;
      try {
        decoded(samples, first, at);
      } catch (const std::exception&) {
        listening = false;  // the listener's loss (it misses the rest of the part); the samples are sound
      }
    }
    // The stream ends where its header said: what a reader reading on would find.
    std::vector<float> past(static_cast<size_t>(channels));
    if (part == parts - 1 && sf_readf_float(file.get(), past.data(), 1) != 0) {
      *partFailure = "the stream runs on past its length";
      return false;
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
      *partFailure = Reason(file.get());
      return false;
    }
    return true;
  });
  if (!failure.empty()) {
    *why = failure;
    clip->Destroy();
    return nullptr;
  }
  return clip;
}

}  // namespace bb
