/*
 * Draws wrapped, optionally outlined text into textures and keeps them for reuse. Get looks a
 * block up by everything that shapes it and calls Render on a miss; Render takes its fonts from
 * Font, which keeps them open. Each Get stamps the block with the frame number, and Trim drops
 * blocks by that stamp.
 */
#include "platform/sdl/sdl_text.h"

#include <algorithm>

#include "platform/font_locator.h"
#include "platform/log.h"

namespace bb::platform::sdl {
namespace {

// Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::uint32_t Pack(Color c) {
  return (std::uint32_t{Byte(c.r)} << 24) | (std::uint32_t{Byte(c.g)} << 16) | (std::uint32_t{Byte(c.b)} << 8) |
         Byte(c.a);
}

SDL_Color Opaque(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), 255}; }

int WrapAlign(HAlign a) {
  switch (a) {
    case HAlign::Left: return TTF_WRAPPED_ALIGN_LEFT;
    case HAlign::Center: return TTF_WRAPPED_ALIGN_CENTER;
    case HAlign::Right: return TTF_WRAPPED_ALIGN_RIGHT;
  }
  return TTF_WRAPPED_ALIGN_LEFT;
}

}  // namespace

// Has to run before TTF_Quit and before the renderer is destroyed, as both fonts and textures
// depend on them.
SdlText::~SdlText() {
  for (auto& [k, e] : blocks_)
    if (e.block.texture) SDL_DestroyTexture(e.block.texture);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

// Outline is a setting of the font object, so body and stroke each get their own. A failed open is
// kept as null and logged once per key.
TTF_Font* SdlText::Font(const std::string& file, int size, int outline) {
  const auto key = std::make_tuple(file, size, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), size);
  if (!f) {
    Log::Error("Font " + file + " could not be opened: " + TTF_GetError());
  } else {
    TTF_SetFontOutline(f, outline);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  fonts_[key] = f;
  return f;
}

// The caller frees the surface. Null means no font or no body; a failing outline only costs the
// outline.
SDL_Surface* SdlText::Render(const std::string& text, const TextStyle& style, Color color, int wrapWidth) {
  std::string file = style.font;
  if (file.empty()) {
    const auto found = FontLocator::ForText(text, style.bold);
    if (!found) return nullptr;
    file = found->string();
  }
  const int size = std::max(4, style.fontSize);
  TTF_Font* body = Font(file, size, 0);
  if (!body) return nullptr;
  // Fonts are shared between styles, so the alignment is set again before each drawing.
  TTF_SetFontWrappedAlign(body, WrapAlign(style.hAlign));
  SDL_Surface* inner = TTF_RenderUTF8_Blended_Wrapped(body, text.c_str(), Opaque(color), static_cast<Uint32>(wrapWidth));
  if (!inner || style.outlineWidth <= 0) return inner;
  // The outline is the same text drawn with a thick stroke, the body on top.
  TTF_Font* stroke = Font(file, size, style.outlineWidth);
  if (!stroke) return inner;
  TTF_SetFontWrappedAlign(stroke, WrapAlign(style.hAlign));
  // Room for the stroke on both sides: 300 with outline 2 wraps at 304. Zero must stay zero, since
  // it means breaking at newlines only.
  const int wrap = wrapWidth > 0 ? wrapWidth + 2 * style.outlineWidth : 0;
  SDL_Surface* outer =
      TTF_RenderUTF8_Blended_Wrapped(stroke, text.c_str(), Opaque(style.outlineColor), static_cast<Uint32>(wrap));
  if (!outer) return inner;
  // The outlined surface extends past the body by the stroke's width, so the body is moved in by
  // as much.
  SDL_Rect at{style.outlineWidth, style.outlineWidth, inner->w, inner->h};
  SDL_SetSurfaceBlendMode(inner, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(inner, nullptr, outer, &at);
  SDL_FreeSurface(inner);
  return outer;
}

const SdlText::Block& SdlText::Get(const std::string& text, const TextStyle& style, Color color, int wrapWidth,
                                   std::int64_t frame) {
  // Alpha is left out of the key and the pixels, so text that fades keeps using one texture.
  Color opaque = color;
  opaque.a = 1;
  Color outline = style.outlineColor;
  outline.a = 1;
  const Key key{text,      style.font,          style.fontSize,  static_cast<int>(style.hAlign),
                wrapWidth, style.outlineWidth,  style.bold,      Pack(opaque),
                style.outlineWidth > 0 ? Pack(outline) : 0u};
  auto it = blocks_.find(key);
  if (it == blocks_.end()) {
    Entry e;
    if (SDL_Surface* s = Render(text, style, opaque, wrapWidth)) {
      e.block.texture = SDL_CreateTextureFromSurface(renderer_, s);
      e.block.width = s->w;
      e.block.height = s->h;
      SDL_FreeSurface(s);
      if (e.block.texture) SDL_SetTextureBlendMode(e.block.texture, SDL_BLENDMODE_BLEND);
    }
    // Counts every miss, failed drawings included.
    ++rasterised_;
    it = blocks_.emplace(key, e).first;
  }
  it->second.lastFrame = frame;
  return it->second.block;
}

// With frames 60 at frame 100, a block last used at 40 stays and one from 39 goes. References from
// Get to a dropped block end here.
void SdlText::Trim(std::int64_t frame, std::int64_t frames) {
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    if (frame - it->second.lastFrame > frames) {
      if (it->second.block.texture) SDL_DestroyTexture(it->second.block.texture);
      it = blocks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace bb::platform::sdl
