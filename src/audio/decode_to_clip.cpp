#include "audio/decode_to_clip.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/log.h"

namespace bb {

using platform::AudioClip;

bool ReadRest(Mp3Reader& reader, DecodedRest& rest, std::string* error) {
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

std::shared_ptr<AudioClip> DecodeReaderToClip(Mp3Reader& reader, const std::string& name, std::string* error) {
  const int ch = reader.channels();
  const std::int64_t frames = reader.samplesPerChannel();
  if (frames > INT_MAX) {
    *error = "Cannot decode " + name + ": the song is too long";
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip;
  std::int64_t got = 0;
  if (frames > 0) {
    clip = AudioClip::CreateForOverwrite(name, static_cast<int>(frames), ch, reader.sampleRate());
    const auto samples = clip->MutableSamples();
    got = reader.Read(samples, 0, samples.size());
    if (got < 0) {
      *error = reader.error();
      return nullptr;
    }
    // A stream a little shorter than it said (within what counts as complete) ends in silence.
    std::fill(samples.begin() + got, samples.end(), 0.0f);
  }
  // Whatever the stream holds beyond the length it told.
  DecodedRest rest;
  if (!ReadRest(reader, rest, error)) return nullptr;
  const auto& extra = rest.pieces;
  const std::int64_t extraValues = rest.values;
  const std::int64_t expected = std::max<std::int64_t>(frames, 0) * ch;
  if (extra.empty() && got == expected && clip) return clip;

  const std::int64_t total = (got + extraValues) / ch;
  if (total <= 0 || total > INT_MAX) {
    *error = total <= 0 ? "Cannot decode " + name + ": no audio" : "Cannot decode " + name + ": the song is too long";
    return nullptr;
  }
  auto whole = AudioClip::Create(name, static_cast<int>(total), ch, reader.sampleRate());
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

std::shared_ptr<AudioClip> DecodeToClip(const std::string& path, std::string* error) {
  std::string why;
  std::shared_ptr<AudioClip> clip;
  if (auto reader = Mp3Reader::Open(path, &why)) clip = DecodeReaderToClip(*reader, "myClip", &why);
  if (!clip) platform::Log::Error(why);
  if (error) *error = why;
  return clip;
}

}  // namespace bb
