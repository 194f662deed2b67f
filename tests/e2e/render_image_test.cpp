// Image pixels, PNG round trips and JPEG decoding, including what corrupt bytes do.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/image.h"

using engine::Image;
using engine::Rgba8;

namespace {

Image Checker() {
  Image img(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      img.SetPixel(x, y, {static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 100), 7, static_cast<uint8_t>(255 - x)});
  return img;
}

}  // namespace

TEST(RenderImage, PixelAccessIgnoresOutOfRange) {
  Image img(2, 2, {1, 2, 3, 4});
  img.SetPixel(5, 5, {9, 9, 9, 9});
  EXPECT_EQ(img.GetPixel(1, 1), (Rgba8{1, 2, 3, 4}));
  EXPECT_EQ(img.GetPixel(-1, 0), (Rgba8{}));
  img.SetPixelColor(0, 1, {1.0f, 0.0f, 0.5f, 1.0f});
  EXPECT_EQ(img.GetPixel(0, 1), (Rgba8{255, 0, 128, 255}));
}

TEST(RenderImage, PngRoundTripKeepsEveryPixel) {
  const Image src = Checker();
  std::string error;
  const std::vector<uint8_t> png = src.EncodePng(&error);
  ASSERT_GT(png.size(), 8u) << error;
  EXPECT_EQ(png[1], 'P');
  auto back = Image::Decode(png, &error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->Width(), 5);
  ASSERT_EQ(back->Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back->GetPixel(x, y), src.GetPixel(x, y)) << x << "," << y;

  const auto file = std::filesystem::temp_directory_path() / ("historias_render_roundtrip_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(src.SavePng(file.string(), &error)) << error;
  auto fromFile = Image::DecodeFile(file.string(), &error);
  ASSERT_TRUE(fromFile) << error;
  EXPECT_EQ(fromFile->GetPixel(4, 2), src.GetPixel(4, 2));
  std::filesystem::remove(file);
}

TEST(RenderImage, JpegDecodes) {
  Image src(16, 16, {200, 30, 30, 255});
  SDL_Surface* s = src.ToSurface();
  ASSERT_NE(s, nullptr);
  const auto file = std::filesystem::temp_directory_path() / ("historias_render_" + std::to_string(::getpid()) + ".jpg");
  ASSERT_EQ(IMG_SaveJPG(s, file.string().c_str(), 95), 0) << IMG_GetError();
  SDL_FreeSurface(s);
  auto img = Image::DecodeFile(file.string());
  ASSERT_TRUE(img);
  const Rgba8 p = img->GetPixel(8, 8);
  EXPECT_NEAR(p.r, 200, 6);
  EXPECT_NEAR(p.g, 30, 6);
  std::filesystem::remove(file);
}

TEST(RenderImage, CorruptOrMissingDataIsAnErrorNotACrash) {
  std::vector<uint8_t> png = Checker().EncodePng();
  png.resize(png.size() / 2);
  const std::vector<std::vector<uint8_t>> bad = {{}, {0x89, 'P', 'N', 'G'}, png, std::vector<uint8_t>(100, 0xAB)};
  for (const auto& bytes : bad) {
    std::string error;
    EXPECT_FALSE(Image::Decode(bytes, &error));
    EXPECT_FALSE(error.empty());
  }
  // A small file whose header claims an enormous picture is refused before decoding.
  std::vector<uint8_t> bomb = Checker().EncodePng();
  const uint8_t huge[4] = {0x00, 0x01, 0x00, 0x00};  // 65536
  std::copy(huge, huge + 4, bomb.begin() + 16);
  std::copy(huge, huge + 4, bomb.begin() + 20);
  std::string why;
  EXPECT_FALSE(Image::Decode(bomb, &why));
  EXPECT_NE(why.find("too large"), std::string::npos) << why;

  // Formats the app never uses are refused unread: the GIMP loader took this header's size
  // (22 bytes asking for terabytes).
  const std::string xcf("gimp xcf \n\x1a\n\0\0\0\x0d*< !sH", 22);
  why.clear();
  EXPECT_FALSE(Image::Decode(std::vector<uint8_t>(xcf.begin(), xcf.end()), &why));
  EXPECT_NE(why.find("not a PNG, JPEG or SVG"), std::string::npos) << why;

  std::string error;
  EXPECT_FALSE(Image::DecodeFile("/nonexistent/historias.png", &error));
  EXPECT_FALSE(Image().SavePng("/tmp/never.png", &error));
}

// An SVG is rasterized at the size it declares: a hundred bytes could ask for gigabytes.
TEST(RenderImage, SvgSizeIsReadBeforeRasterizing) {
  const std::string rect = "><rect width=\"1\" height=\"1\"/></svg>";
  const struct {
    std::string head;  // the root element up to its attributes' end
    int width, height;  // 0: refused
  } cases[] = {
      {"<svg width=\"8\" height=\"6\"", 8, 6},
      {"<svg width=\"12px\" height=\"5\" viewBox=\"0 0 1e9 1e9\"", 12, 5},
      {"<svg width = '2in' height='1in'", 192, 96},
      {"<svg width=\"60000\" height=\"60000\"", 0, 0},
      {"<svg width=\"90in\" height=\"90in\"", 0, 0},
      {"<svg viewBox=\"0 0 12 5\"", 0, 0},  // no size: the viewBox's, or the drawing's extent
      {"<svg width=\"50%\" height=\"5\" viewBox=\"0 0 1e9 1e9\"", 0, 0},
      {"<svg width=\"8\" height=\"8\" width=\"1e5\"", 0, 0},  // the last one counts
      {"<svg width=\"8\" height=\"8\"><  svg width=\"99999\" height=\"9\"/", 0, 0},  // a nested root wins
      {"<svg width=\" 8\" height=\"8\"", 0, 0},  // nanosvg reads a leading space as 0
      {"<svg width=\"8\" viewBox=\"1\" height=\"6\"", 0, 0},  // and stops at a short viewBox
      {"<svg width=\"8\" viewBox=\"0,0 8 6\" height=\"6\"", 8, 6},
      {"<svg", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string text = c.head + rect;
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    for (int pass = 0; pass < 2; ++pass) {  // as any picture, and as an SVG
      std::string why;
      auto image = pass == 0 ? Image::Decode(bytes, &why) : Image::DecodeSvg(bytes, 0, 0, &why);
      if (c.width == 0) {
        EXPECT_FALSE(image) << text;
        EXPECT_FALSE(why.empty()) << text;
      } else {
        ASSERT_TRUE(image) << text << ": " << why;
        EXPECT_EQ(image->Width(), c.width) << text;
        EXPECT_EQ(image->Height(), c.height) << text;
      }
    }
  }
  // A size asked for is checked too, the other side following the declared aspect.
  const std::string tall = "<svg width=\"1\" height=\"8000\"" + rect;
  const std::vector<uint8_t> bytes(tall.begin(), tall.end());
  EXPECT_FALSE(Image::DecodeSvg(bytes, 100, 0));
  EXPECT_TRUE(Image::DecodeSvg(bytes, 0, 100));
}
