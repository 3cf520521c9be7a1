#pragma once
// Pictures the game draws at run time (a song's waveform) shown like the
// resources' pictures: each one registered gets a picture path of its own,
// which an Image or Sprite names as it would name a resource.

#include <memory>
#include <string>
#include <string_view>

#include "platform/png_image.h"

namespace bb::platform {

class MemoryPictures {
 public:
  static constexpr std::string_view kPrefix = "memory:";
  // A new path for `picture` (paths are never reused, so a renderer's cache
  // never shows an older picture under a new one's path).
  static std::string Put(std::shared_ptr<const PngImage> picture);
  // The picture of a path made by Put; null for any other path.
  static std::shared_ptr<const PngImage> Find(std::string_view path);
  // Forgets the picture of `path` (drawn as nothing afterwards).
  static void Remove(std::string_view path);
};

}  // namespace bb::platform
