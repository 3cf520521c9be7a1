/*
 * Checks PngImage in both directions: fixture files decode to known RGBA bytes, and generated
 * pictures survive encoding and decoding unchanged. Damaged, oversized or inconsistent pictures
 * must be refused with a message in the error string.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/files.h"
#include "platform/png_image.h"

namespace bb::platform {
namespace {

// A file that can't be read is recorded as a failure and yields an empty vector, so the caller
// carries on to a failed decode instead of reading an empty optional.
std::vector<std::uint8_t> Fixture(const char* name) {
  auto bytes = Files::ReadBytes(fs::path(BB_SOURCE_DIR) / "tests/fixtures/png" / name);
  EXPECT_TRUE(bytes) << name;
  return bytes.value_or(std::vector<std::uint8_t>{});
}

TEST(PngImage, DecodesRowsFromTheTopAsRgba) {
  std::string error;
  const auto rgba = PngImage::Decode(Fixture("rgba_3x2.png"), &error);
  ASSERT_TRUE(rgba) << error;
  EXPECT_EQ(rgba->width, 3);
  EXPECT_EQ(rgba->height, 2);
  // Two rows of three pixels at four bytes each, 24 bytes in all; the third pixel is fully
  // transparent.
  EXPECT_EQ(rgba->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0,  //
                                                     0, 0, 255, 255, 255, 255, 255, 128, 0, 0, 0, 255}));
  const auto grey = PngImage::Decode(Fixture("grey_2x2.png"), &error);
  ASSERT_TRUE(grey) << error;
  // Grey is widened to RGBA by repeating the value and adding full alpha: 64 becomes 64, 64, 64,
  // 255.
  EXPECT_EQ(grey->pixels, (std::vector<std::uint8_t>{0, 0, 0, 255, 64, 64, 64, 255,  //
                                                     128, 128, 128, 255, 255, 255, 255, 255}));
}

TEST(PngImage, EncodedPicturesDecodeToTheSamePixels) {
  // Odd sizes, every alpha value, fully transparent pixels that keep their zeros.
  std::mt19937 random(3);
  for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 11}, std::pair{1000, 101}}) {
    PngImage image = PngImage::Blank(w, h);
    // Only the first half is filled with noise, each byte the low 8 bits of a random number; the
    // rest stays as Blank made it. The fixed seed repeats the same pictures on every run.
    for (size_t i = 0; i < image.pixels.size() / 2; ++i) image.pixels[i] = static_cast<std::uint8_t>(random());
    // Byte 3 of a pixel is its alpha, so the very last corner is opaque and has to survive too.
    image.Pixel(w - 1, h - 1)[3] = 255;
    std::string error;
    const auto png = image.Encode(&error);
    ASSERT_TRUE(png) << error;
    // These eight bytes are the signature that opens a PNG.
    EXPECT_EQ(std::vector<std::uint8_t>(png->begin(), png->begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    const auto back = PngImage::Decode(*png, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, w);
    EXPECT_EQ(back->height, h);
    EXPECT_EQ(back->pixels, image.pixels);
  }
}

TEST(PngImage, BadInputIsRefusedWithAReason) {
  std::string error;
  std::vector<std::uint8_t> cut = Fixture("rgba_3x2.png");
  // The closing IEND chunk takes 12 bytes, so cutting 20 also damages the chunk before it.
  cut.resize(cut.size() - 20);
  const std::vector<std::uint8_t> garbage{'G', 'I', 'F', '8', '9', 'a', 0, 0};
  for (const auto& bytes : {cut, garbage, std::vector<std::uint8_t>{}}) {
    error.clear();
    EXPECT_FALSE(PngImage::Decode(bytes, &error));
    // rfind with position 0 looks only at the start, so this checks the prefix and leaves the rest
    // of the message open.
    EXPECT_EQ(error.rfind("not a readable PNG: ", 0), 0u) << error;
  }
  // Headers that promise huge pictures are refused before their pixels would be set aside.
  EXPECT_FALSE(PngImage::Decode(Fixture("huge_header.png"), &error));
  EXPECT_EQ(error, "the picture is 100000 x 100000 pixels, more than 16384 on a side");
  EXPECT_FALSE(PngImage::Decode(Fixture("many_pixels_header.png"), &error));
  // Each side is within 16384, but the product, 256000000, is far over the total allowed, so the
  // two limits are needed separately.
  EXPECT_EQ(error, "the picture is 16000 x 16000 pixels, more than 16777216 in all");

  PngImage wrong = PngImage::Blank(4, 4);
  // Leaves 63 bytes where 4 x 4 x 4 calls for 64.
  wrong.pixels.pop_back();
  EXPECT_FALSE(wrong.Encode(&error));
  EXPECT_NE(error.find("not 4 x 4 x 4"), std::string::npos) << error;
  EXPECT_FALSE(PngImage{}.Encode(&error));
  EXPECT_EQ(error, "the picture has no pixels");
}

}  // namespace
}  // namespace bb::platform
