/*
 * Turns a finished analysis into one block of bytes and back, and keeps that block as a file. The
 * constructor copies the results out of the live analysis objects; Save runs them through Encode,
 * and Load passes the bytes it reads to Decode. Writer and Reader mirror each other, so the order
 * of calls in Encode and Decode is the file format. Decoding narrows in stages: checksum, header,
 * lists bounded by the bytes left, then a plausibility pass. A failure in these stages gives an
 * empty optional, not a partly filled cache.
 */
#include "analysis/analysis_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/log.h"

namespace bb::analysis {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// FNV-1a: every step is a bijection of the state, so any single changed byte changes the sum.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = kFnvOffset;
  for (const std::uint8_t b : bytes) hash = (hash ^ b) * kFnvPrime;
  return hash;
}

// Appends values lowest byte first by shifting, so the bytes do not depend on the host's byte
// order. U32(0x01020304) appends 04 03 02 01.
class Writer {
 public:
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Negative numbers travel as their two's complement bits: -1 is written as FF FF FF FF, and
  // Reader::I32 casts it back to -1.
  void I32(int v) { U32(static_cast<std::uint32_t>(v)); }
  // Stores the exact bit pattern, so a float survives the round trip unchanged, with no rounding
  // through text.
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void Count(std::size_t n) { U32(static_cast<std::uint32_t>(n)); }
  void String(const std::string& s) {
    Count(s.size());
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  void Floats(std::span<const float> values) {
    Count(values.size());
    for (const float v : values) F32(v);
  }
  void Ints(std::span<const int> values) {
    Count(values.size());
    for (const int v : values) I32(v);
  }

  std::vector<std::uint8_t> bytes;
};

// Reads from a buffer whose checksum has been verified; still refuses any count that
// runs past the end, so a file written by a faulty build cannot make it misbehave.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool U32(std::uint32_t& v) {
    if (!Has(4)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return true;
  }
  bool U64(std::uint64_t& v) {
    // The low half comes first because Writer::U64 emits its eight bytes from the lowest up.
    std::uint32_t low = 0, high = 0;
    if (!U32(low) || !U32(high)) return false;
    v = low | (static_cast<std::uint64_t>(high) << 32);
    return true;
  }
  bool I32(int& v) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<int>(u);
    return true;
  }
  bool F32(float& v) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
  }
  // A count of items of `itemBytes` each that fit into what is left.
  bool Count(std::size_t& n, std::size_t itemBytes) {
    // Testing the count against the remaining bytes before anyone resizes keeps a damaged count
    // from causing a huge allocation. With 40 bytes left after the count, 10 items of 4 bytes pass
    // and 11 are refused.
    std::uint32_t u = 0;
    if (!U32(u) || !Has(static_cast<std::size_t>(u) * itemBytes)) return false;
    n = u;
    return true;
  }
  bool String(std::string& s) {
    std::size_t n = 0;
    if (!Count(n, 1)) return false;
    s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return true;
  }
  bool Floats(std::vector<float>& values) {
    std::size_t n = 0;
    if (!Count(n, 4)) return false;
    values.resize(n);
    // The result can be ignored: Count has already proved that 4 bytes per value are there.
    for (float& v : values) F32(v);
    return true;
  }
  bool Ints(std::vector<int>& values) {
    std::size_t n = 0;
    if (!Count(n, 4)) return false;
    values.resize(n);
    for (int& v : values) I32(v);
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  // Subtracting is overflow-proof, where at_ + n could wrap for a huge n. It relies on at_ never
  // passing the end, which holds because the methods here move at_ only after a successful Has.
  bool Has(std::size_t n) const { return n <= bytes_.size() - at_; }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Reads one band in the order Encode writes it. The four lists must have exactly `length` entries,
// one per frame. On false the band may be half filled, so the caller has to drop it.
bool ReadBand(Reader& in, int length, StoredBand& band) {
  if (!in.String(band.name)) return false;
  for (auto* list : {&band.magnitude, &band.flux, &band.magnitudeSmooth, &band.magnitudeAvg}) {
    if (!in.Floats(*list) || static_cast<int>(list->size()) != length) return false;
  }
  std::size_t count = 0;
  // An onset takes 16 bytes: frame, index, strength and rank at 4 each. This one check covers the
  // unchecked reads in the loop below.
  if (!in.Count(count, 16)) return false;
  band.onsets.Reserve(count);
  // Compared only from the second onset on, so the first frame may be any number here; Plausible
  // refuses it later if it lies outside the song.
  int previous = 0;
  for (std::size_t i = 0; i < count; ++i) {
    int frame = 0;
    Onset onset;
    in.I32(frame);
    in.I32(onset.index);
    in.F32(onset.strength);
    in.I32(onset.rank);
    // Frames are written ascending; anything else is not our file.
    if (i > 0 && frame <= previous) return false;
    previous = frame;
    band.onsets.Set(frame, onset);
  }
  return true;
}

// Reads a counted list of frame and value pairs whose frames must strictly ascend, so duplicates
// are refused too. `itemBytes` must equal the 4 bytes of the frame plus what `read` consumes,
// since the reads inside the loop are not checked one by one.
template <typename V, typename ReadValue>
bool ReadPairs(Reader& in, std::size_t itemBytes, std::vector<std::pair<int, V>>& pairs, ReadValue read) {
  std::size_t count = 0;
  if (!in.Count(count, itemBytes)) return false;
  pairs.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    in.I32(pairs[i].first);
    read(pairs[i].second);
    if (i > 0 && pairs[i].first <= pairs[i - 1].first) return false;
  }
  return true;
}

bool Finite(float v) { return std::isfinite(v); }
bool AllFinite(const std::vector<float>& values) { return std::all_of(values.begin(), values.end(), Finite); }

// What an analysis of `length` frames can have written: frames inside the song,
// finite numbers, tempi a beat tracker finds.
bool Plausible(const AnalysisCache& cache) {
  // The upper bound is at least 1, so frame 0 is accepted even for an analysis of length 0. With
  // length 500, frames 0 to 499 pass.
  const auto inSong = [&](int frame) { return frame >= 0 && frame < std::max(cache.length, 1); };
  for (const StoredBand& band : cache.analyses) {
    if (!AllFinite(band.magnitude) || !AllFinite(band.flux) || !AllFinite(band.magnitudeSmooth) ||
        !AllFinite(band.magnitudeAvg))
      return false;
    for (const auto& [frame, onset] : band.onsets)
      if (!inSong(frame) || !Finite(onset.strength)) return false;
  }
  if (!std::all_of(cache.beatFrames.begin(), cache.beatFrames.end(), inSong)) return false;
  for (const auto& [frame, beat] : cache.beats)
    if (!inSong(frame) || !Finite(beat.length) || !Finite(beat.bpm) || beat.bpm < 0 || beat.bpm > 1000) return false;
  if (!std::all_of(cache.changeFrames.begin(), cache.changeFrames.end(), inSong)) return false;
  for (const auto& [frame, value] : cache.changes)
    if (!inSong(frame) || !Finite(value)) return false;
  return true;
}

}  // namespace

// Hashes whole 32-bit sample patterns, one multiplication per sample, so its result differs from
// Checksum over the same memory. The value is part of the file name and is stored inside the file:
// changing the mixing makes existing caches unfindable.
std::uint64_t AnalysisCache::ContentDigest(std::span<const float> samples) {
  std::uint64_t hash = kFnvOffset;
  const auto mix = [&](std::uint64_t word) { hash = (hash ^ word) * kFnvPrime; };
  mix(samples.size());
  for (const float v : samples) mix(std::bit_cast<std::uint32_t>(v));
  return hash;
}

// Copies everything, so the cache does not depend on the analysis objects afterwards. `content` is
// not set here and stays 0; it must be assigned before Save, which uses it for the file name and
// the header.
AnalysisCache::AnalysisCache(std::span<const BandAnalysisData* const> bands, std::string songName, int totalFrames,
                             const BeatTracker& beatTracker, const SegmentDetector& segmenter)
    : name(std::move(songName)), length(totalFrames) {
  analyses.reserve(bands.size());
  for (const BandAnalysisData* data : bands) {
    StoredBand& band = analyses.emplace_back();
    band.name = data->name();
    band.magnitude.assign(data->magnitude().begin(), data->magnitude().end());
    band.flux.assign(data->flux().begin(), data->flux().end());
    band.magnitudeSmooth.assign(data->magnitudeSmooth().begin(), data->magnitudeSmooth().end());
    band.magnitudeAvg.assign(data->magnitudeAvg().begin(), data->magnitudeAvg().end());
    band.onsets.Reserve(static_cast<std::size_t>(data->onsets().Count()));
    for (const auto& [frame, onset] : data->onsets()) band.onsets.Set(frame, onset);
  }
  beatFrames.assign(beatTracker.beatFrames().begin(), beatTracker.beatFrames().end());
  beats.assign(beatTracker.beats().Items().begin(), beatTracker.beats().Items().end());
  changeFrames.assign(segmenter.changeFrames().begin(), segmenter.changeFrames().end());
  changes.assign(segmenter.changes().Items().begin(), segmenter.changes().Items().end());
}

// The sequence of writes must match Decode step by step. After a change of layout raise kVersion,
// so that older files are refused instead of misread.
std::vector<std::uint8_t> AnalysisCache::Encode() const {
  Writer out;
  out.U32(kMagic);
  out.U32(kVersion);
  out.U64(content);
  out.I32(length);
  out.String(name);
  out.Count(analyses.size());
  for (const StoredBand& band : analyses) {
    out.String(band.name);
    for (const auto* list : {&band.magnitude, &band.flux, &band.magnitudeSmooth, &band.magnitudeAvg}) {
      out.Floats(*list);
    }
    out.Count(static_cast<std::size_t>(band.onsets.Count()));
    for (const auto& [frame, onset] : band.onsets) {
      out.I32(frame);
      out.I32(onset.index);
      out.F32(onset.strength);
      out.I32(onset.rank);
    }
  }
  out.Ints(beatFrames);
  out.Count(beats.size());
  for (const auto& [frame, beat] : beats) {
    out.I32(frame);
    out.F32(beat.length);
    out.F32(beat.bpm);
    out.I32(beat.index);
  }
  out.Ints(changeFrames);
  out.Count(changes.size());
  for (const auto& [frame, value] : changes) {
    out.I32(frame);
    out.F32(value);
  }
  // The checksum is computed before U64 appends it, so it covers all bytes except its own eight.
  out.U64(Checksum(out.bytes));
  // A member of a local is not moved implicitly on return; without std::move the whole buffer
  // would be copied.
  return std::move(out.bytes);
}

std::optional<AnalysisCache> AnalysisCache::Decode(std::span<const std::uint8_t> bytes) {
  // The trailing checksum alone needs 8 bytes; without this test the subtraction below would wrap
  // around.
  if (bytes.size() < 8) return std::nullopt;
  const auto content = bytes.first(bytes.size() - 8);
  std::uint64_t stored = 0;
  for (int i = 0; i < 8; ++i) stored |= static_cast<std::uint64_t>(bytes[content.size() + i]) << (8 * i);
  if (stored != Checksum(content)) return std::nullopt;

  Reader in(content);
  std::uint32_t magic = 0, version = 0;
  AnalysisCache cache;
  // Magic and version are tested before the rest is read, because the meaning of the following
  // bytes depends on the version.
  if (!in.U32(magic) || magic != kMagic || !in.U32(version) || version != kVersion) return std::nullopt;
  if (!in.U64(cache.content) || !in.I32(cache.length) || cache.length < 0 || cache.length > kMaxFrames ||
      !in.String(cache.name))
    return std::nullopt;
  std::size_t bandCount = 0;
  // Four bytes is only a lower bound for a band, namely the length field of its name. It limits
  // the resize; ReadBand then checks the real contents.
  if (!in.Count(bandCount, 4)) return std::nullopt;
  cache.analyses.resize(bandCount);
  for (StoredBand& band : cache.analyses) {
    if (!ReadBand(in, cache.length, band)) return std::nullopt;
  }
  // The item sizes are frame, length, bpm and index for a beat (16), and frame and value for a
  // change (8). The && chain stops at the first list that fails.
  const bool rest = in.Ints(cache.beatFrames) &&
                    ReadPairs(in, 16, cache.beats,
                              [&](Beat& beat) {
                                in.F32(beat.length);
                                in.F32(beat.bpm);
                                in.I32(beat.index);
                              }) &&
                    in.Ints(cache.changeFrames) &&
                    ReadPairs(in, 8, cache.changes, [&](float& value) { in.F32(value); });
  // Leftover bytes also refuse the file, since they mean that its layout is not the one read here.
  if (!rest || !in.AtEnd() || !Plausible(cache)) return std::nullopt;
  return cache;
}

std::filesystem::path AnalysisCache::FilePath(const std::string& name, std::uint64_t content) {
  // Room for the dot, 16 hex digits and the terminating zero, 18 characters in all. Leading zeros
  // keep the width fixed: content 0x2a gives ".000000000000002a".
  char digest[20];
  std::snprintf(digest, sizeof digest, ".%016llx", static_cast<unsigned long long>(content));
  return platform::Paths::DataFolder() / (platform::SafeFileName(name) + digest + ".kvad");
}

bool AnalysisCache::Exists(const std::string& name, std::uint64_t content) {
  return platform::Files::Exists(FilePath(name, content));
}

bool AnalysisCache::Save() const {
  std::string error;
  if (platform::Files::WriteAtomic(FilePath(name, content), Encode(), &error)) return true;
  platform::Log::Error("Analysis cache for " + name + " not written: " + error);
  return false;
}

std::optional<AnalysisCache> AnalysisCache::Load(const std::string& name, std::uint64_t content) {
  const auto path = FilePath(name, content);
  // Only a plain file of a plausible size is read: a folder, a pipe or a huge file is no cache.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  // An error from file_size, for example when the file vanished since the check above, counts as
  // no cache and is not logged; only an oversized file gets a warning.
  if (ec || size > kMaxFileBytes) {
    if (!ec) platform::Log::Warning("Analysis cache " + path.string() + " is ignored: " + std::to_string(size) + " bytes");
    return std::nullopt;
  }
  const auto bytes = platform::Files::ReadBytes(path);
  if (!bytes) return std::nullopt;
  auto cache = Decode(*bytes);
  // The digest inside the file must match as well, so a valid cache renamed to another song's file
  // name is not accepted.
  if (!cache || cache->content != content) return std::nullopt;
  return cache;
}

}  // namespace bb::analysis
