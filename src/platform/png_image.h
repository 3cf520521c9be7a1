#pragma once
// An 8-bit RGBA picture and its PNG form: the waveform pictures of custom
// tracks are drawn into one and stored as PNG files. No display is needed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bb::platform {

struct PngImage {
  static constexpr int kMaxSide = 16384;
  static constexpr long long kMaxPixels = 4096LL * 4096LL;  // 64 MiB of pixels

  int width = 0;
  int height = 0;
  // width x height pixels of R, G, B, A; rows from the top of the picture down.
  std::vector<std::uint8_t> pixels;

  // A picture of the given size with every pixel (0, 0, 0, 0).
  static PngImage Blank(int width, int height);
  // Any PNG (palette, grey, 16-bit, interlaced) comes out as 8-bit RGBA.
  // Pictures wider or taller than kMaxSide, or with more than kMaxPixels, are
  // refused before any memory is set aside for their pixels.
  static std::optional<PngImage> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  std::optional<std::vector<std::uint8_t>> Encode(std::string* error = nullptr) const;

  std::uint8_t* Pixel(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  const std::uint8_t* Pixel(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

}  // namespace bb::platform
