#pragma once
// Pictures of the resources (PNG and SVG) as textures of one renderer, loaded
// on first use and kept. A missing picture is logged once and drawn as nothing.

#include <SDL.h>

#include <map>
#include <string>
#include <string_view>

namespace bb::platform::sdl {

class SdlPictures {
 public:
  explicit SdlPictures(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~SdlPictures();
  SdlPictures(const SdlPictures&) = delete;
  SdlPictures& operator=(const SdlPictures&) = delete;

  struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;          // the picture's own size
    int textureWidth = 0, textureHeight = 0;  // what it was rasterised at
  };
  // Null texture when the picture cannot be found or read.
  const Picture& Get(std::string_view resourcePath);
  size_t size() const { return pictures_.size(); }

 private:
  SDL_Renderer* renderer_;
  std::map<std::string, Picture, std::less<>> pictures_;
};

}  // namespace bb::platform::sdl
