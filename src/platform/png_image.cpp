/*
 * Converts between PNG bytes and RGBA pixels in memory through libpng's simplified API. Decoding
 * reads the header, checks the size and only then allocates and fills the pixels; encoding checks
 * size and buffer length, then calls libpng twice, once for the output size and once for the
 * bytes. Failures return nullopt and put a reason in the error string, if the caller gave one.
 */
#include "platform/png_image.h"

#include <png.h>

namespace bb::platform {

namespace {

bool Refuse(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

// Sides come in as long long so that an unsigned header value beyond int stays positive and is
// refused here, before Decode narrows it. 16384 x 1024 is exactly kMaxPixels and passes; 16384 x
// 1025 does not.
bool SizeOk(long long width, long long height, std::string* error) {
  if (width <= 0 || height <= 0) return Refuse(error, "the picture has no pixels");
  if (width > PngImage::kMaxSide || height > PngImage::kMaxSide) {
    return Refuse(error, "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels, more than " + std::to_string(PngImage::kMaxSide) + " on a side");
  }
  if (width * height > PngImage::kMaxPixels) {
    return Refuse(error, "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels, more than " + std::to_string(PngImage::kMaxPixels) + " in all");
  }
  return true;
}

}  // namespace

// Sizes are not checked here: a negative side would become a huge size_t.
PngImage PngImage::Blank(int width, int height) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  return image;
}

std::optional<PngImage> PngImage::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    Refuse(error, std::string("not a readable PNG: ") + png.message);
    return std::nullopt;
  }
  if (!SizeOk(png.width, png.height, error)) {
    // libpng holds read state after the begin call, so leaving before the finish must free it.
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  PngImage image = Blank(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    Refuse(error, std::string("not a readable PNG: ") + png.message);
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

std::optional<std::vector<std::uint8_t>> PngImage::Encode(std::string* error) const {
  if (!SizeOk(width, height, error)) return std::nullopt;
  // The fields are public and can disagree; libpng would read past the end of a short buffer.
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Refuse(error, "the picture holds " + std::to_string(pixels.size()) + " bytes of pixels, not " +
                      std::to_string(width) + " x " + std::to_string(height) + " x 4");
    return std::nullopt;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    Refuse(error, std::string("PNG encoding failed: ") + png.message);
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
    Refuse(error, std::string("PNG encoding failed: ") + png.message);
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace bb::platform
