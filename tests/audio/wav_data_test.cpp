/*
 * Builds WAV images in memory, damages some of them byte by byte, and checks what the parser makes
 * of each: split float channels for a good image, no result and an error text for a bad one. A
 * last test decodes a real MP3 and compares the one-channel clip with the full stereo decode of
 * the same file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/decode_to_clip.h"
#include "audio/mp3_loader.h"
#include "audio/wav_data.h"
#include "platform/files.h"
#include "platform/log.h"

namespace bb {
namespace {

using Bytes = std::vector<std::uint8_t>;

void SetTag(Bytes& b, size_t at, const char* tag) {
  for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(tag[i]);
}

// Writes the lowest byte first, as WAV fields are stored: 1000 (0x3E8) becomes E8 03 00 00.
void Set32(Bytes& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(WavDataTest, ReadsMonoAndStereoImagesToTheirEnd) {
  const std::vector<std::int16_t> stereo{-32768, 32767, 16384, -1, 0, 8};
  auto image = WavData::Image(stereo, 2, 22050);
  image.push_back(0x7f);  // a stray byte that is no whole sample
  std::string error;
  auto wav = WavData::Parse(image, &error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->channelCount, 2);
  EXPECT_EQ(wav->frequency, 22050);
  EXPECT_EQ(wav->sampleCount, 3);
  // Stereo samples alternate left and right, so entries 0, 2 and 4 go left. Dividing by 32768
  // turns -32768 into exactly -1, while 32767 stays just below 1.
  EXPECT_EQ(wav->leftChannel, (std::vector<float>{-1.0f, 0.5f, 0.0f}));
  EXPECT_EQ(wav->rightChannel, (std::vector<float>{32767 / 32768.0f, -1 / 32768.0f, 8 / 32768.0f}));
  EXPECT_EQ(wav->ToString(), "[WAV: LeftChannel=float[3], RightChannel=float[3], ChannelCount=2, SampleCount=3, Frequency=22050]");

  // Chunks before "data" are walked over.
  auto mono = WavData::Image(std::vector<std::int16_t>{100, 200}, 1, 8000);
  // The first 36 bytes are the RIFF header (12) and the format chunk (24); the "data" tag comes
  // next, so the extra chunk goes in between.
  Bytes withList(mono.begin(), mono.begin() + 36);
  // The length 11 is given because the text contains zero bytes: 4 for the tag, 4 for the size, 3
  // of content. No padding follows the odd size, so "data" starts at byte 47.
  for (const char c : std::string("LIST\x03\0\0\0abc", 11)) withList.push_back(static_cast<std::uint8_t>(c));
  withList.insert(withList.end(), mono.begin() + 36, mono.end());
  wav = WavData::Parse(withList, &error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->leftChannel, (std::vector<float>{100 / 32768.0f, 200 / 32768.0f}));
  EXPECT_TRUE(wav->rightChannel.empty());
  EXPECT_NE(wav->ToString().find("RightChannel=none"), std::string::npos);
}

TEST(WavDataTest, MalformedImagesGiveAnErrorAndReadNothingOutside) {
  const auto good = WavData::Image(std::vector<std::int16_t>{1, 2, 3, 4}, 1, 44100);
  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // The offsets edited here are 12 and 16 for the format chunk's tag and size, 22 for the channel
  // count, 24 for the rate and 36 for the data tag. The image has 52 bytes, so a chunk of 1000
  // ends far outside it. 0xFFFFFFF8 plus the 8-byte chunk header is 0 in 32 bits, which would
  // leave a walk standing still.
  const std::vector<std::pair<const char*, Bytes>> cases{
      {"too short", Bytes(good.begin(), good.begin() + 20)},
      {"no data chunk", with([](Bytes& b) { SetTag(b, 36, "junk"); })},
      {"chunk walk runs off the end", with([](Bytes& b) { SetTag(b, 12, "junk"); Set32(b, 16, 1000); })},
      {"size field that wraps", with([](Bytes& b) { SetTag(b, 12, "junk"); Set32(b, 16, 0xFFFFFFF8u); })},
      {"no channels", with([](Bytes& b) { b[22] = 0; })},
      {"three channels", with([](Bytes& b) { b[22] = 3; })},
      {"no rate", with([](Bytes& b) { Set32(b, 24, 0); })},
      {"header cut before data", Bytes(good.begin(), good.begin() + 40)},
  };
  for (const auto& [what, bytes] : cases) {
    // Declared inside the loop, so a message from an earlier case cannot satisfy the check.
    std::string error;
    // Parsed from an exact-size copy so the sanitizers see any read past it.
    const std::vector<std::uint8_t> exact(bytes);
    EXPECT_FALSE(WavData::Parse(exact, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
}

TEST(WavDataTest, Mp3BytesBecomeAOneChannelClipOfTheLeftChannel) {
  const std::string path = std::string(BB_SOURCE_DIR) + "/tests/fixtures/audio/stereo_48k.mp3";
  auto bytes = platform::Files::ReadBytes(path);
  ASSERT_TRUE(bytes);
  // Capturing has to begin before the conversion, which logs the WAV summary looked for below.
  platform::LogCapture log;
  auto clip = Mp3BytesToClip(*bytes);
  ASSERT_TRUE(clip);
  auto stereo = DecodeToClip(path);
  EXPECT_EQ(clip->name(), "testSound");
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 48000);
  ASSERT_EQ(clip->samples(), stereo->samples());
  // The stereo clip is interleaved, so its left sample for frame i sits at 2 * i. A step of 997
  // spreads about a hundred checks over the 96000 frames.
  for (int i = 0; i < clip->samples(); i += 997) EXPECT_EQ(clip->Samples()[i], stereo->Samples()[2 * i]) << i;
  EXPECT_TRUE(log.Contains("[WAV: LeftChannel=float[96000], RightChannel=float[96000], ChannelCount=2, SampleCount=96000, Frequency=48000]"));

  // An MP3 frame starts with a 0xFF byte, so a run of 0x55 holds no frame to decode.
  const Bytes noise(5000, 0x55);
  std::string error;
  EXPECT_FALSE(Mp3BytesToClip(noise, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace bb
