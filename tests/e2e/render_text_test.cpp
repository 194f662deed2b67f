// Text with accents and Spanish punctuation renders glyphs; rendered strings are cached.
#include <gtest/gtest.h>

#include "engine/text.h"

using engine::TextCache;
using engine::TextStyle;

namespace {

// Counts pixels that are more than half opaque, so faint antialiased edges do not add to the
// total. Each comparison adds 0 or 1.
int OpaquePixels(const engine::Image& img) {
  int n = 0;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) n += img.GetPixel(x, y).a > 128;
  return n;
}

}  // namespace

TEST(RenderText, AccentedSpanishTextDrawsPixels) {
  TextCache cache;
  // The limits below are deliberately loose, so they show that glyphs were drawn without depending
  // on exact font metrics.
  const char* samples[] = {"¡Hola! Completá tus datos", "ñandú", "¿Qué?", "ÁÉÍÓÚ ü"};
  for (const char* s : samples) {
    auto tex = cache.Render(s, TextStyle{});
    ASSERT_TRUE(tex) << s;
    EXPECT_GT(tex->Width(), 10) << s;
    EXPECT_GT(OpaquePixels(tex->GetImage()), 20) << s;
  }
  // An accent adds ink above the letter.
  auto plain = cache.Render("a", TextStyle{});
  auto accented = cache.Render("á", TextStyle{});
  ASSERT_TRUE(plain && accented);
  EXPECT_GT(OpaquePixels(accented->GetImage()), OpaquePixels(plain->GetImage()));
}

TEST(RenderText, CachedAndWrapped) {
  TextCache cache;
  TextStyle style;
  auto a = cache.Render("Completá tus datos", style);
  // Compares the texture pointers, so an equal picture rendered a second time would not pass.
  EXPECT_EQ(cache.Render("Completá tus datos", style), a);
  EXPECT_EQ(cache.CachedStrings(), 1u);
  // The style is part of what identifies a cached string: the same text with a wrap width has to
  // give a new, taller picture instead of the one-line texture.
  style.wrapWidth = 60;
  auto wrapped = cache.Render("Completá tus datos", style);
  ASSERT_TRUE(wrapped);
  EXPECT_GT(wrapped->Height(), a->Height());
  EXPECT_LE(wrapped->Width(), 60);
  EXPECT_EQ(cache.Render("", style), nullptr);
}

TEST(RenderText, MissingFontGivesNoTextAndNoCrash) {
  TextCache cache;
  cache.SetFontPaths("/nonexistent/font.ttf", "/nonexistent/bold.ttf");
  EXPECT_EQ(cache.Render("hola", TextStyle{}), nullptr);
  int w = 0, h = 0;
  EXPECT_FALSE(cache.Measure("hola", TextStyle{}, &w, &h));
}

TEST(RenderText, BrokenUtf8AndHugeSizesAreSurvived) {
  TextCache cache;
  // In order: a two-byte lead with nothing after it, bytes that never occur in UTF-8, a three-byte
  // sequence missing its last byte, and a NUL inside the text, kept by the explicit length.
  const std::string broken[] = {"\xC3", "ok\xFF\xFEok", "\xE2\x82", std::string("a\0b", 3)};
  for (const std::string& s : broken) cache.Render(s, TextStyle{});  // any result, no crash
  TextStyle huge;
  huge.size = 100000;
  auto t = cache.Render("Sí", huge);  // the font size is capped, so this stays a sane picture
  ASSERT_TRUE(t);
  EXPECT_LE(t->Height(), 2000);
}
