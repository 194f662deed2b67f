// TextCache: fonts through SDL2_ttf and UTF-8 strings rendered once into shared textures.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render_device.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  int size = 24;          // pixel height of the font
  bool bold = false;
  int wrapWidth = 0;      // > 0: break lines at words to fit this many pixels
  TextAlign align = TextAlign::Left;  // of the lines inside a wrapped block
};

// Glyphs are rendered white with alpha so one texture serves every colour (tints multiply).
// Rendered strings are kept, most recently used first, up to a bound: typed text makes many.
class TextCache {
 public:
  static constexpr const char* kDefaultRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr size_t kMaxStrings = 512;

  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The app's shared instance.
  static TextCache& Default();

  // Replaces the font files (an empty path keeps the current one) and forgets rendered strings.
  void SetFontPaths(std::string regular, std::string bold);
  const std::string& RegularPath() const { return regular_; }

  // Null for empty text or when no font can be opened (logged once).
  TexturePtr Render(std::string_view utf8, const TextStyle& style);
  // Pixel size of the text on one line (no wrapping); false when no font.
  bool Measure(std::string_view utf8, const TextStyle& style, int* width, int* height);
  int LineHeight(const TextStyle& style);

  size_t CachedStrings() const { return lru_.size(); }
  void Clear();

 private:
  TTF_Font* FontFor(int size, bool bold);

  std::string regular_ = kDefaultRegular;
  std::string bold_ = kDefaultBold;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  bool reportedMissing_ = false;
  std::list<std::pair<std::string, TexturePtr>> lru_;
  std::unordered_map<std::string, std::list<std::pair<std::string, TexturePtr>>::iterator> index_;
};

}  // namespace engine
