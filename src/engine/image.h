// Image: CPU RGBA pixels with pixel access, PNG/JPEG/SVG decoding, PNG encoding and texture conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math.h"

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

// Rows run top to bottom, as in the files; pixel (0, 0) is the top-left corner.
// Failures (unreadable file, corrupt bytes) return an empty result and set *error, never throw.
class Image {
 public:
  // Decoding refuses pictures wider or taller than this (thumbnails come from other users).
  static constexpr int kMaxSide = 8192;

  Image() = default;
  Image(int width, int height, Rgba8 fill = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // Out-of-range reads give transparent black; out-of-range writes are ignored.
  Rgba8 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba8 c);
  Color GetPixelColor(int x, int y) const;
  void SetPixelColor(int x, int y, Color c);
  void Fill(Rgba8 c);

  // Tightly packed RGBA, 4 bytes per pixel, Width()*4 bytes per row.
  const uint8_t* Data() const { return pixels_.data(); }
  uint8_t* Data() { return pixels_.data(); }
  size_t ByteSize() const { return pixels_.size(); }

  // A new value after every change, unique across all images, so a texture knows when to upload
  // again even when a different image is put in place. Writers through Data() call Touch().
  uint64_t Version() const { return version_; }
  void Touch() { version_ = NextVersion(); }

  std::vector<uint8_t> EncodePng(std::string* error = nullptr) const;
  bool SavePng(const std::string& path, std::string* error = nullptr) const;
  // PNG, JPEG or SVG (at its declared size) from bytes or a file; other formats are refused.
  static std::optional<Image> Decode(std::span<const uint8_t> bytes, std::string* error = nullptr);
  static std::optional<Image> DecodeFile(const std::string& path, std::string* error = nullptr);
  // An SVG document rasterized at the size it declares, or scaled to `width` and/or `height`
  // (0: from the declared size).
  static std::optional<Image> DecodeSvg(std::span<const uint8_t> bytes, int width = 0, int height = 0,
                                        std::string* error = nullptr);

  // Copies any surface format into RGBA; a null surface gives an empty image.
  static Image FromSurface(SDL_Surface* surface);
  // A new RGBA32 surface with a copy of the pixels (caller frees it); nullptr when empty.
  SDL_Surface* ToSurface() const;
  // A new static texture of `renderer` with these pixels (caller destroys it).
  SDL_Texture* ToTexture(SDL_Renderer* renderer) const;
  // Reads a texture of `renderer` back; render targets only (static textures cannot be read).
  static std::optional<Image> FromTexture(SDL_Renderer* renderer, SDL_Texture* texture);

 private:
  int width_ = 0;
  int height_ = 0;
  static uint64_t NextVersion();
  // Takes a decoder's surface (null: its error), within the size bound.
  static std::optional<Image> FromDecoded(SDL_Surface* surface, std::string* error);

  std::vector<uint8_t> pixels_;
  uint64_t version_ = NextVersion();
};

}  // namespace engine
