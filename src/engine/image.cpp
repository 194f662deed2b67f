#include "engine/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// SDL has no growable memory stream, and PNG sizes are not known up front.
size_t SDLCALL VectorWrite(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
  auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
  const auto* p = static_cast<const uint8_t*>(ptr);
  v->insert(v->end(), p, p + size * num);
  return num;
}
Sint64 SDLCALL VectorSize(SDL_RWops* ctx) {
  return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
}
Sint64 SDLCALL VectorSeek(SDL_RWops* ctx, Sint64 offset, int whence) {
  // Writers only ask where they are; appending is all we support.
  if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return VectorSize(ctx);
  return -1;
}
size_t SDLCALL VectorRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int SDLCALL VectorClose(SDL_RWops* ctx) {
  SDL_FreeRW(ctx);
  return 0;
}

uint32_t Be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

// Pictures arrive from other users (thumbnails); a tiny file claiming a huge size would make the
// decoder allocate gigabytes. PNG and JPEG headers are read first and such sizes refused.
bool HeaderSizeAcceptable(std::span<const uint8_t> b, std::string* error) {
  uint32_t w = 0, h = 0;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 24 && std::memcmp(b.data(), kPng, 8) == 0 && std::memcmp(b.data() + 12, "IHDR", 4) == 0) {
    w = Be32(b.data() + 16);
    h = Be32(b.data() + 20);
  } else if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    for (size_t i = 2; i + 9 < b.size();) {
      if (b[i] != 0xFF) break;
      const uint8_t m = b[i + 1];
      const size_t len = (size_t{b[i + 2]} << 8) | b[i + 3];
      if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
        h = (uint32_t{b[i + 5]} << 8) | b[i + 6];
        w = (uint32_t{b[i + 7]} << 8) | b[i + 8];
        break;
      }
      i += 2 + len;
    }
  } else {
    return true;  // other formats: checked after decoding
  }
  if (w > Image::kMaxSide || h > Image::kMaxSide) {
    SetError(error, "image too large: " + std::to_string(w) + "x" + std::to_string(h));
    return false;
  }
  return true;
}

}  // namespace

uint64_t Image::NextVersion() {
  static std::atomic<uint64_t> counter{1};
  return counter++;
}

Image::Image(int width, int height, Rgba8 fill) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<size_t>(width) * height * 4);
  Fill(fill);
}

Rgba8 Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Rgba8 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
  Touch();
}

Color Image::GetPixelColor(int x, int y) const {
  const Rgba8 c = GetPixel(x, y);
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

void Image::SetPixelColor(int x, int y, Color c) { SetPixel(x, y, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}); }

void Image::Fill(Rgba8 c) {
  for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
    pixels_[i + 3] = c.a;
  }
  Touch();
}

std::vector<uint8_t> Image::EncodePng(std::string* error) const {
  std::vector<uint8_t> out;
  if (Empty()) {
    SetError(error, "cannot encode an empty image");
    return out;
  }
  SDL_Surface* surface = ToSurface();
  if (!surface) {
    SetError(error, SDL_GetError());
    return out;
  }
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    SDL_FreeSurface(surface);
    SetError(error, SDL_GetError());
    return out;
  }
  rw->size = VectorSize;
  rw->seek = VectorSeek;
  rw->read = VectorRead;
  rw->write = VectorWrite;
  rw->close = VectorClose;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  const int rc = IMG_SavePNG_RW(surface, rw, 1);
  SDL_FreeSurface(surface);
  if (rc != 0) {
    SetError(error, std::string("PNG encoding failed: ") + IMG_GetError());
    out.clear();
  }
  return out;
}

bool Image::SavePng(const std::string& path, std::string* error) const {
  if (path.find('\0') != std::string::npos) {
    SetError(error, "path holds a NUL byte");
    return false;
  }
  const std::vector<uint8_t> bytes = EncodePng(error);
  if (bytes.empty()) return false;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "wb");
  if (!rw) {
    SetError(error, "cannot write " + path + ": " + SDL_GetError());
    return false;
  }
  const bool ok = SDL_RWwrite(rw, bytes.data(), 1, bytes.size()) == bytes.size();
  const bool closed = SDL_RWclose(rw) == 0;
  if (!ok || !closed) SetError(error, "short write to " + path);
  return ok && closed;
}

std::optional<Image> Image::Decode(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.empty()) {
    SetError(error, "no image data");
    return std::nullopt;
  }
  if (!HeaderSizeAcceptable(bytes, error)) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    SetError(error, SDL_GetError());
    return std::nullopt;
  }
  SDL_Surface* surface = IMG_Load_RW(rw, 1);
  if (!surface) {
    SetError(error, std::string("cannot decode image: ") + IMG_GetError());
    return std::nullopt;
  }
  if (surface->w > kMaxSide || surface->h > kMaxSide) {
    SDL_FreeSurface(surface);
    SetError(error, "image too large");
    return std::nullopt;
  }
  Image image = FromSurface(surface);
  SDL_FreeSurface(surface);
  if (image.Empty()) {
    SetError(error, "decoded image is empty");
    return std::nullopt;
  }
  return image;
}

std::optional<Image> Image::DecodeFile(const std::string& path, std::string* error) {
  if (path.find('\0') != std::string::npos) {
    SetError(error, "path holds a NUL byte");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot open " + path);
    return std::nullopt;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  auto image = Decode(bytes, &why);
  if (!image) SetError(error, path + ": " + why);
  return image;
}

Image Image::FromSurface(SDL_Surface* surface) {
  Image image;
  if (!surface || surface->w <= 0 || surface->h <= 0) return image;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return image;
  image.width_ = rgba->w;
  image.height_ = rgba->h;
  image.pixels_.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&image.pixels_[y * row], static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch, row);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

SDL_Surface* Image::ToSurface() const {
  if (Empty()) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, &pixels_[y * row], row);
  return s;
}

SDL_Texture* Image::ToTexture(SDL_Renderer* renderer) const {
  if (Empty() || !renderer) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width_, height_);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, pixels_.data(), width_ * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

std::optional<Image> Image::FromTexture(SDL_Renderer* renderer, SDL_Texture* texture) {
  if (!renderer || !texture) return std::nullopt;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(texture, nullptr, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_TARGET) return std::nullopt;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  if (SDL_SetRenderTarget(renderer, texture) != 0) return std::nullopt;
  Image image(w, h);
  const int rc = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.Data(), w * 4);
  SDL_SetRenderTarget(renderer, previous);
  if (rc != 0) return std::nullopt;
  image.Touch();
  return image;
}

}  // namespace engine
