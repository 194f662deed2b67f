/*
 * Turns UTF-8 strings into white textures and keeps them in a list ordered by last use, with a
 * hash index over it. Render builds a key from style and text; on a miss it takes a font from
 * FontFor, draws through SDL_ttf and stores the texture. The index holds iterators into the list,
 * so both must change together. Open fonts are kept apart, by size and weight, until the paths
 * change or the cache is destroyed.
 */
#include "engine/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/log.h"

namespace engine {
namespace {

bool EnsureTtf() {
  // The initialiser runs once per process, so a failed start is logged once and not retried.
  static bool ok = [] {
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    LogError(std::string("SDL_ttf failed to start: ") + TTF_GetError());
    return false;
  }();
  return ok;
}

int WrapAlign(TextAlign a) {
  switch (a) {
    case TextAlign::Center: return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlign::Right: return TTF_WRAPPED_ALIGN_RIGHT;
    default: return TTF_WRAPPED_ALIGN_LEFT;
  }
}

}  // namespace

TextCache::TextCache() = default;

TextCache::~TextCache() {
  lru_.clear();
  index_.clear();
  // Once SDL_ttf has been shut down its fonts may no longer be closed, so they are skipped.
  if (TTF_WasInit())
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

TextCache& TextCache::Default() {
  static TextCache instance;
  return instance;
}

void TextCache::SetFontPaths(std::string regular, std::string bold) {
  if (!regular.empty()) regular_ = std::move(regular);
  if (!bold.empty()) bold_ = std::move(bold);
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  fonts_.clear();
  // Lets a failure with the new paths be logged again.
  reportedMissing_ = false;
  Clear();
}

TTF_Font* TextCache::FontFor(int size, bool bold) {
  size = std::clamp(size, 1, 512);
  const auto key = std::make_pair(size, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (!EnsureTtf()) return nullptr;
  TTF_Font* font = TTF_OpenFont((bold ? bold_ : regular_).c_str(), size);
  // A missing bold face is no reason to show nothing.
  if (!font && bold) font = TTF_OpenFont(regular_.c_str(), size);
  if (!font) {
    if (!reportedMissing_) LogError("cannot open font " + regular_ + ": " + TTF_GetError());
    reportedMissing_ = true;
    return nullptr;
  }
  fonts_[key] = font;
  return font;
}

TexturePtr TextCache::Render(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty()) return nullptr;
  // SDL_ttf stops at a NUL; cut there rather than hand it a string it reads differently.
  utf8 = utf8.substr(0, utf8.find('\0'));
  if (utf8.empty()) return nullptr;
  // Regular 24 with no wrapping, aligned left, and the text "Hi" gives "24|r|0|0|Hi". The text
  // comes last, so a '|' inside it cannot make two styles collide.
  std::string key = std::to_string(style.size) + '|' + (style.bold ? 'b' : 'r') + '|' + std::to_string(style.wrapWidth) +
                    '|' + std::to_string(static_cast<int>(style.align)) + '|';
  key.append(utf8);
  if (auto it = index_.find(key); it != index_.end()) {
    // Splicing relinks the entry without moving it, so the iterator in index_ stays valid.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->second;
  }
  TTF_Font* font = FontFor(style.size, style.bold);
  if (!font) return nullptr;
  const std::string text(utf8);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  if (style.wrapWidth > 0) {
    // Alignment is state of the font, which other styles share, so it is set before each wrapped
    // render.
    TTF_SetFontWrappedAlign(font, WrapAlign(style.align));
    surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(style.wrapWidth));
  } else {
    surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  }
  if (!surface) {
    LogWarning(std::string("text not rendered: ") + TTF_GetError());
    return nullptr;
  }
  TexturePtr texture = Texture::FromImage(Image::FromSurface(surface), "text");
  SDL_FreeSurface(surface);
  lru_.emplace_front(key, texture);
  index_[lru_.front().first] = lru_.begin();
  while (lru_.size() > kMaxStrings) {
    // The index entry goes first, because its key is read from the list entry dropped next.
    index_.erase(lru_.back().first);
    lru_.pop_back();
  }
  return texture;
}

bool TextCache::Measure(std::string_view utf8, const TextStyle& style, int* width, int* height) {
  TTF_Font* font = FontFor(style.size, style.bold);
  if (!font) return false;
  const std::string text(utf8.substr(0, utf8.find('\0')));
  // Empty text is 0 wide but still one font height tall.
  int w = 0, h = TTF_FontHeight(font);
  if (!text.empty() && TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return false;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

int TextCache::LineHeight(const TextStyle& style) {
  TTF_Font* font = FontFor(style.size, style.bold);
  return font ? TTF_FontLineSkip(font) : style.size;
}

void TextCache::Clear() {
  index_.clear();
  lru_.clear();
}

}  // namespace engine
