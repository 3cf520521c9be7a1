/*
 * Turns song files and MP3 bytes into clips, by three routes. A whole load opens a reader and
 * decodes it at the song rate in one call. A streamed load sizes a clip from the reader's length,
 * publishes it in `clip` straight away and fills it block by block between frames; ClipLoaded is
 * invoked only when decoding has reached the end, so a failed load never raises it. The byte route
 * decodes to floats, goes back to 16-bit values and through a WAV image, and keeps one channel.
 */
#include "audio/mp3_loader.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "audio/decode_to_clip.h"
#include "audio/mp3_reader.h"
#include "audio/resampler.h"
#include "audio/wav_data.h"
#include "platform/log.h"

namespace bb {

using platform::AudioClip;
using platform::Log;

std::shared_ptr<AudioClip> Mp3Loader::LoadClip(const std::string& path, std::string* error) {
  auto reader = OpenSongFile(path, error);
  if (!reader) return nullptr;
  if (reader->samplesPerChannel() > 0)
    Log::Info("Samples length: " + std::to_string(reader->samplesPerChannel() * reader->channels()));
  return DecodeFileToClip(*reader, ClipName(path), error, Resampler::kSongRate);
}

platform::Routine Mp3Loader::StreamClip(std::string path) {
  std::string error;
  auto reader = OpenSongFile(path, &error);
  if (!reader) {
    Log::Error(error);
    co_return;
  }
  const std::string name = ClipName(path);
  const std::int64_t frames = reader->samplesPerChannel();
  // The upper bound keeps the cast to int in Create below from overflowing.
  if (frames < 0 || frames > INT32_MAX) {
    // A stream that cannot tell its length cannot be sized up front: decode it whole.
    auto whole = DecodeReaderToClip(*reader, name, &error);
    if (!whole) {
      Log::Error(error);
      co_return;
    }
    clip = whole;
    ClipLoaded.Invoke(whole);
    co_return;
  }
  std::shared_ptr<AudioClip> filling;
  try {
    filling = AudioClip::Create(name, static_cast<int>(frames), reader->channels(), reader->sampleRate());
  } catch (const std::bad_alloc&) {
    Log::Error("Cannot decode " + path + ": not enough memory for " + std::to_string(frames / reader->sampleRate()) +
               " s of audio");
    co_return;
  }
  if (!filling) co_return;
  clip = filling;  // handed out at once; it fills over the coming frames
  const auto samples = filling->MutableSamples();
  // Counted in interleaved values: a stereo block is 8820. With 20000 values that makes 3 blocks,
  // the last holding 2360.
  const size_t block = static_cast<size_t>(reader->channels()) * kBlockFrames;
  // Every block, the last short one included, so the song is decoded to its end.
  const size_t blocks = (samples.size() + block - 1) / block;
  // Capped, so a song shorter than the first part is decoded before the first wait and the loop
  // below does not run.
  const size_t first = std::min<size_t>(static_cast<size_t>(firstPartBlocks()), blocks);
  size_t at = 0;
  // `at` moves by what the reader delivered, not by what was asked for, so it never passes the end
  // of the clip and the subtraction cannot wrap.
  auto decode = [&](size_t values) {
    const std::int64_t got = reader->Read(samples, at, std::min(values, samples.size() - at));
    if (got < 0) Log::Error(reader->error());
    else at += static_cast<size_t>(got);
    return got >= 0;
  };
  if (!decode(first * block)) co_return;
  for (size_t i = first; i < blocks; ++i) {
    co_await platform::NextFrame();
    // The clip is already in other hands and may be destroyed during the wait, so this is tested
    // before anything is written through `samples`.
    if (filling->isDestroyed() || !decode(block)) co_return;
  }
  // A stream longer than its length tag said: the rest goes into a longer clip.
  DecodedRest rest;
  if (!ReadRest(*reader, rest, &error)) {
    Log::Error(error);
    co_return;
  }
  reader->Close();
  // Fewer leftover values than channels do not make one whole sample frame, and the clip stays as
  // it is.
  if (rest.values >= reader->channels()) {
    const std::int64_t total = (static_cast<std::int64_t>(samples.size()) + rest.values) / reader->channels();
    if (total > INT32_MAX) {
      Log::Error("Cannot decode " + path + ": the song is too long");
      co_return;
    }
    auto longer = AudioClip::CreateForOverwrite(name, static_cast<int>(total), reader->channels(), reader->sampleRate());
    auto to = longer->MutableSamples();
    // `samples` views the old clip's memory, so the copy comes before that clip is retired.
    auto end = std::copy(samples.begin(), samples.end(), to.begin());
    // The division above drops an incomplete last frame, so the copy is bounded by the room left:
    // 8820 + 5 stereo values give 4412 frames, and the fifth value is left out.
    for (const auto& piece : rest.pieces) end = std::copy_n(piece.begin(), std::min<size_t>(piece.size(), to.end() - end), end);
    // `clip` is switched first, so it does not name a retired clip.
    clip = longer;
    RetireClip(std::move(filling));
    filling = longer;
  }
  ClipLoaded.Invoke(filling);
}

namespace {
std::shared_ptr<AudioClip> BytesToClip(std::span<const std::uint8_t> data, std::string* error);
}  // namespace

std::shared_ptr<AudioClip> Mp3BytesToClip(std::span<const std::uint8_t> data, std::string* error) {
  try {
    return BytesToClip(data, error);
  } catch (const std::bad_alloc&) {
    const std::string text = "Cannot decode MP3 data: not enough memory";
    Log::Error(text);
    if (error) *error = text;
    return nullptr;
  }
}

namespace {

std::shared_ptr<AudioClip> BytesToClip(std::span<const std::uint8_t> data, std::string* error) {
  std::string why;
  std::shared_ptr<AudioClip> result;
  auto fail = [&](const std::string& text) {
    Log::Error(text);
    if (error) *error = text;
    return nullptr;
  };
  auto reader = Mp3Reader::Open(std::vector<std::uint8_t>(data.begin(), data.end()), &why);
  if (!reader) return fail(why);
  auto decoded = DecodeReaderToClip(*reader, "testSound", &why);
  if (!decoded) return fail(why);
  // Undoes the reader's 2^-15 scaling: 0.5 becomes 16384 and -1.0 becomes -32768.
  std::vector<std::int16_t> pcm(decoded->Samples().size());
  std::transform(decoded->Samples().begin(), decoded->Samples().end(), pcm.begin(),
                 [](float v) { return static_cast<std::int16_t>(std::lround(v * 32768.0f)); });
  const int channels = decoded->channels(), frequency = decoded->frequency();
  decoded->Destroy();
  const auto image = WavData::Image(pcm, channels, frequency);
  auto wav = WavData::Parse(image, &why);
  if (!wav) return fail(why);
  Log::Info(wav->ToString());
  result = AudioClip::Create("testSound", wav->sampleCount, 1, wav->frequency);
  if (!result) return fail("Cannot create the clip testSound");
  result->SetData(wav->leftChannel, 0);
  // Text left from an earlier call must not look like a failure of this one.
  if (error) error->clear();
  return result;
}

}  // namespace

}  // namespace bb
