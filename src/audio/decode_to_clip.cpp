#include "audio/decode_to_clip.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <new>
#include <vector>

#include "analysis/frame_spectra.h"
#include "audio/mp3_frames.h"
#include "audio/resampler.h"
#include "audio/sndfile_reader.h"
#include "platform/log.h"
#include "platform/worker_pool.h"

namespace bb {

using platform::AudioClip;

namespace {

// The reader's values, at its own rate or brought to another one on the way.
class Source {
 public:
  Source(SongReader& reader, std::unique_ptr<Resampler> resampler)
      : reader_(reader), resampler_(std::move(resampler)) {
    if (resampler_) input_.resize(static_cast<size_t>(reader.channels()) * 8192);
  }

  // Values written into `out`; 0 once the stream is over, -1 on failure.
  std::int64_t Read(std::span<float> out, std::string* error) {
    if (!resampler_) {
      const std::int64_t n = reader_.Read(out, 0, out.size());
      if (n < 0) *error = reader_.error();
      return n;
    }
    size_t written = 0;
    while (written < out.size() && !flushed_) {
      if (at_ == end_ && !inputEnded_) {
        const std::int64_t n = reader_.Read(input_, 0, input_.size());
        if (n < 0) {
          *error = reader_.error();
          return -1;
        }
        at_ = 0;
        end_ = static_cast<size_t>(n);
        inputEnded_ = n == 0;
      }
      const auto in = std::span<const float>(input_).subspan(at_, end_ - at_);
      size_t taken = 0;
      const std::int64_t n = resampler_->Process(in, out.subspan(written), &taken, error);
      if (n < 0) {
        *error = "Cannot decode " + reader_.label() + ": " + *error;
        return -1;
      }
      at_ += taken;
      written += static_cast<size_t>(n);
      if (inputEnded_ && n == 0) flushed_ = true;
    }
    return static_cast<std::int64_t>(written);
  }

  int rate() const { return resampler_ ? Resampler::kSongRate : reader_.sampleRate(); }
  // Sample frames to expect, or -1 when the reader cannot tell.
  std::int64_t frames() const {
    const std::int64_t n = reader_.samplesPerChannel();
    return n < 0 || !resampler_ ? n : resampler_->OutputFrames(n);
  }
  // How far past `frames()` the output may run from rounding alone.
  std::int64_t roundingSlack() const { return resampler_ ? 64 : 0; }

 private:
  SongReader& reader_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<float> input_;
  size_t at_ = 0, end_ = 0;
  bool inputEnded_ = false, flushed_ = false;
};

std::string TooLong(const SongReader& reader) { return "Cannot decode " + reader.label() + ": the song is too long"; }

std::shared_ptr<AudioClip> Decode(SongReader& reader, Source& source, const std::string& name, std::string* error) {
  const int ch = reader.channels();
  const std::int64_t frames = source.frames();
  if (frames > INT_MAX) {
    *error = TooLong(reader);
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip;
  std::int64_t got = 0;
  if (frames > 0) {
    clip = AudioClip::CreateForOverwrite(name, static_cast<int>(frames), ch, source.rate());
    const auto samples = clip->MutableSamples();
    while (got < static_cast<std::int64_t>(samples.size())) {
      const std::int64_t n = source.Read(samples.subspan(static_cast<size_t>(got)), error);
      if (n < 0) return nullptr;
      if (n == 0) break;
      got += n;
    }
    // A stream a little shorter than it said ends in silence.
    std::fill(samples.begin() + got, samples.end(), 0.0f);
  }
  // Whatever the stream holds beyond the length it told.
  std::vector<std::vector<float>> extra;
  std::int64_t extraValues = 0;
  for (;;) {
    std::vector<float> piece(static_cast<size_t>(ch) * 65536);
    const std::int64_t n = source.Read(piece, error);
    if (n < 0) return nullptr;
    if (n == 0) break;
    piece.resize(static_cast<size_t>(n));
    extraValues += n;
    extra.push_back(std::move(piece));
  }
  if (clip && extraValues <= source.roundingSlack() * ch) return clip;

  const std::int64_t total = (got + extraValues) / ch;
  if (total <= 0 || total > INT_MAX) {
    *error = total <= 0 ? "Cannot decode " + reader.label() + ": no audio" : TooLong(reader);
    return nullptr;
  }
  auto whole = AudioClip::Create(name, static_cast<int>(total), ch, source.rate());
  auto to = whole->MutableSamples();
  size_t at = 0;
  if (clip) {
    const auto from = clip->Samples().first(static_cast<size_t>(std::min<std::int64_t>(got, total * ch)));
    std::copy(from.begin(), from.end(), to.begin());
    at = from.size();
    clip->Destroy();
  }
  for (const auto& chunk : extra) {
    const size_t n = std::min(chunk.size(), to.size() - at);
    std::copy_n(chunk.begin(), n, to.begin() + static_cast<std::ptrdiff_t>(at));
    at += n;
  }
  return whole;
}

// An MP3 reader's very file (the one it scanned, mapped: nothing copied)
// decoded in parts.
std::shared_ptr<AudioClip> DecodeMappedMp3(const Mp3Reader& reader, const std::string& name, platform::WorkerPool& pool,
                                           int parts, std::string* why, const PartDecoded& decoded) {
  const int fd = reader.fileDescriptor();
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
  void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return nullptr;
  const std::span<const std::uint8_t> data(static_cast<const std::uint8_t*>(map), static_cast<size_t>(st.st_size));
  auto clip = DecodeMp3InParallel(data, reader, name, pool, parts, why, decoded);
  ::munmap(map, data.size());
  return clip;
}

// The file decoded on the worker pool when its stream can be split and no
// resampling is asked for; null when it is to be decoded in one piece.
std::shared_ptr<AudioClip> DecodeFileInParallel(const SongReader& song, const std::string& name, int rate,
                                                bool forAnalysis) {
  if (rate > 0 && rate != song.sampleRate()) return nullptr;
  const auto* mp3 = dynamic_cast<const Mp3Reader*>(&song);
  const auto* other = dynamic_cast<const SndfileReader*>(&song);
  if (!mp3 && !(other && other->seeksExactly())) return nullptr;
  // The length the split will give (an MP3 reader that has not counted its frames: its tag's).
  const std::int64_t length =
      mp3 && !mp3->framesCounted() ? mp3->declaredSamples() : song.samplesPerChannel();
  // The analysis's spectra of each part, on the thread that decoded it.
  std::shared_ptr<analysis::FrameSpectra> spectra;
  PartDecoded decoded;
  if (forAnalysis && length > 0) {
    spectra = std::make_shared<analysis::FrameSpectra>(song.channels(), length,
                                                       analysis::FrameSpectra::BuiltInBands());
    decoded = [&spectra](std::span<const float> samples, std::int64_t first, std::int64_t end) {
      spectra->SamplesFinal(samples, first, end);
    };
  }
  auto& pool = platform::WorkerPool::Shared();
  const int parts = 2 * (pool.ThreadCount() + 1);
  std::string why;
  auto clip = mp3 ? DecodeMappedMp3(*mp3, name, pool, parts, &why, decoded)
                  : DecodeSndfileInParallel(*other, name, pool, parts, &why, decoded);
  if (clip && spectra && spectra->Complete() && spectra->sampleFrames() == clip->samples()) {
    clip->data()->derived.store(std::move(spectra));
  }
  return clip;
}

}  // namespace

bool ReadRest(SongReader& reader, DecodedRest& rest, std::string* error) {
  while (!reader.atEnd()) {
    std::vector<float> piece(static_cast<size_t>(reader.channels()) * 65536);
    const std::int64_t n = reader.Read(piece, 0, piece.size());
    if (n < 0) {
      *error = reader.error();
      return false;
    }
    if (n == 0) break;
    piece.resize(static_cast<size_t>(n));
    rest.values += n;
    rest.pieces.push_back(std::move(piece));
  }
  return true;
}

std::shared_ptr<AudioClip> DecodeReaderToClip(SongReader& reader, const std::string& name, std::string* error,
                                              int rate) {
  std::unique_ptr<Resampler> resampler;
  if (rate > 0 && rate != reader.sampleRate()) {
    resampler = Resampler::Create(reader.sampleRate(), rate, reader.channels(), error);
    if (!resampler) {
      *error = "Cannot decode " + reader.label() + ": " + *error;
      return nullptr;
    }
  }
  Source source(reader, std::move(resampler));
  try {
    return Decode(reader, source, name, error);
  } catch (const std::bad_alloc&) {
    const std::int64_t frames = source.frames();
    *error = "Cannot decode " + reader.label() + ": not enough memory" +
             (frames > 0 ? " for " + std::to_string(frames / source.rate()) + " s of audio" : std::string());
    return nullptr;
  }
}

std::shared_ptr<AudioClip> DecodeFileToClip(SongReader& reader, const std::string& name, std::string* error,
                                            int rate, bool forAnalysis) {
  if (auto clip = DecodeFileInParallel(reader, name, rate, forAnalysis)) return clip;
  // A reader that left counting its frames to the split, which did not take the
  // stream as it stands: counted now, the split may still take it.
  if (auto* mp3 = dynamic_cast<Mp3Reader*>(&reader); mp3 && !mp3->framesCounted()) {
    if (!mp3->CountFrames(error)) return nullptr;
    if (auto clip = DecodeFileInParallel(reader, name, rate, forAnalysis)) return clip;
  }
  return DecodeReaderToClip(reader, name, error, rate);
}

std::shared_ptr<AudioClip> DecodeToClip(const std::string& path, std::string* error) {
  std::string why;
  std::shared_ptr<AudioClip> clip;
  if (auto reader = Mp3Reader::Open(path, &why)) clip = DecodeFileToClip(*reader, "myClip", &why);
  if (!clip) platform::Log::Error(why);
  if (error) *error = why;
  return clip;
}

std::shared_ptr<AudioClip> DecodeSong(const std::string& path, std::string* error) {
  std::string why;
  std::shared_ptr<AudioClip> clip;
  // The split counts an MP3's frames itself; the reader counts them only when the split cannot.
  if (auto reader = OpenSongFile(path, &why, true)) {
    clip = DecodeFileToClip(*reader, std::filesystem::path(path).stem().string(), &why, Resampler::kSongRate, true);
  }
  if (!clip) platform::Log::Error(why);
  if (error) *error = why;
  return clip;
}

}  // namespace bb
