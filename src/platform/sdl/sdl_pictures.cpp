/*
 * Loads a picture the first time its path is asked for, from memory or from a resource file, and
 * keeps the texture under that path. Failures are kept as well, as entries with a null texture, so
 * a bad path costs one attempt and at most one warning. Nothing is dropped before the destructor.
 */
#include "platform/sdl/sdl_pictures.h"

#include <SDL_image.h>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/memory_pictures.h"

namespace bb::platform::sdl {

// Must run while the renderer still exists, because SDL_DestroyRenderer frees the renderer's
// textures itself.
SdlPictures::~SdlPictures() {
  for (auto& [path, p] : pictures_)
    if (p.texture) SDL_DestroyTexture(p.texture);
}

// The reference points into the map and stays good while later pictures are added. Test the
// texture, not the size: the size is set even when making the texture fails.
const SdlPictures::Picture& SdlPictures::Get(std::string_view resourcePath) {
  if (auto it = pictures_.find(resourcePath); it != pictures_.end()) return it->second;
  Picture p;
  if (resourcePath.starts_with(MemoryPictures::kPrefix)) {
    if (const auto picture = MemoryPictures::Find(resourcePath); picture && picture->width > 0) {
      // The pixels are copied into the texture; the surface only borrows them.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture->pixels.data()),
                                                          picture->width, picture->height, 32, picture->width * 4,
                                                          SDL_PIXELFORMAT_RGBA32);
      if (s) {
        p.width = p.textureWidth = s->w;
        p.height = p.textureHeight = s->h;
        p.texture = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        if (p.texture) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
      }
    }
    return pictures_.emplace(std::string(resourcePath), p).first->second;
  }
  const auto file = Resources::FindPicture(resourcePath);
  if (!file) {
    Log::Warning("Picture not found: " + std::string(resourcePath));
  } else if (SDL_Surface* s = IMG_Load(file->string().c_str())) {
    // Taken before any larger SVG replaces the surface, so a 64 x 64 drawing keeps width 64 while
    // textureWidth becomes 128.
    p.width = s->w;
    p.height = s->h;
    // Drawings are rasterised at twice their size: they stay sharp when the
    // design area is scaled up to a large window.
    if (file->extension() == ".svg") {
      if (SDL_RWops* rw = SDL_RWFromFile(file->string().c_str(), "rb")) {
        // If this fails, the surface at normal size is still there and is used instead.
        if (SDL_Surface* big = IMG_LoadSizedSVG_RW(rw, 2 * s->w, 2 * s->h)) {
          SDL_FreeSurface(s);
          s = big;
        }
        // The SVG loader leaves the stream open, so it is closed here either way.
        SDL_RWclose(rw);
      }
    }
    p.texture = SDL_CreateTextureFromSurface(renderer_, s);
    p.textureWidth = s->w;
    p.textureHeight = s->h;
    SDL_FreeSurface(s);
    if (p.texture) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
  } else {
    Log::Warning("Picture " + file->string() + " could not be read: " + IMG_GetError());
  }
  return pictures_.emplace(std::string(resourcePath), p).first->second;
}

}  // namespace bb::platform::sdl
