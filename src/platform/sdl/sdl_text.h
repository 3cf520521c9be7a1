#pragma once
// Rasterised text for one renderer: fonts opened once per file and size, and
// one texture per distinct text, style, colour and wrap width, kept while it is
// drawn (a label that does not change is rasterised once) and dropped after
// a few seconds unused.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/draw_list.h"

namespace bb::platform::sdl {

class SdlText {
 public:
  explicit SdlText(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~SdlText();
  SdlText(const SdlText&) = delete;
  SdlText& operator=(const SdlText&) = delete;

  struct Block {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  // The text rasterised in white-free final colours (alpha applied when drawn).
  const Block& Get(const std::string& text, const TextStyle& style, Color color, int wrapWidth, std::int64_t frame);
  // Drops blocks not drawn for `frames` frames.
  void Trim(std::int64_t frame, std::int64_t frames = 300);
  size_t size() const { return blocks_.size(); }
  std::int64_t rasterised() const { return rasterised_; }

 private:
  TTF_Font* Font(const std::string& file, int size, int outline);
  SDL_Surface* Render(const std::string& text, const TextStyle& style, Color color, int wrapWidth);

  using Key = std::tuple<std::string, std::string, int, int, int, int, bool, std::uint32_t, std::uint32_t>;
  struct Entry {
    Block block;
    std::int64_t lastFrame = 0;
  };
  SDL_Renderer* renderer_;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
  std::map<Key, Entry> blocks_;
  std::int64_t rasterised_ = 0;
};

}  // namespace bb::platform::sdl
