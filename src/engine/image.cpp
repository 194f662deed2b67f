#include "engine/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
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
    return true;  // other formats (SVG has its own check): checked after decoding
  }
  if (w > Image::kMaxSide || h > Image::kMaxSide) {
    SetError(error, "image too large: " + std::to_string(w) + "x" + std::to_string(h));
    return false;
  }
  return true;
}

// nanosvg, inside SDL_image, rasterizes an SVG at the size its root element declares (width
// and height in any unit, else the viewBox, else the drawing's extent, which can be anything),
// and every nested <svg> element overrides it. A hundred bytes can thus ask for gigabytes. So
// the elements are read here the way nanosvg reads them, and a picture is only rasterized when
// every <svg> element declares both sides as plain lengths within the bound; what nanosvg takes
// is then one of those. (Our own art always declares both.)
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A length in pixels at 96 dpi ("12", "1.5e2px", "3in"); nothing for what is not a plain
// positive length (percentages and font-relative units depend on more than the text).
std::optional<double> SvgLength(std::string_view v) {
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);  // no leading space: nanosvg reads 0 there
  double number = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
  if (ec != std::errc() || !std::isfinite(number) || number <= 0) return std::nullopt;
  const std::string_view unit = v.substr(static_cast<size_t>(end - v.data())).substr(0, 2);
  if (unit == "pt") return number * 96.0 / 72.0;
  if (unit == "pc") return number * 16.0;
  if (unit == "mm") return number * 96.0 / 25.4;
  if (unit == "cm") return number * 96.0 / 2.54;
  if (unit == "in") return number * 96.0;
  if (unit == "em" || unit == "ex" || (!unit.empty() && unit.front() == '%')) return std::nullopt;
  return number;  // px, or user units
}

// Four plain numbers apart by spaces or commas, as nanosvg reads a viewBox whole.
bool IsPlainViewBox(std::string_view v) {
  int numbers = 0;
  size_t i = 0;
  while (i < v.size()) {
    if (IsXmlSpace(v[i]) || v[i] == ',') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < v.size() && !IsXmlSpace(v[end]) && v[end] != ',') ++end;
    std::string_view token = v.substr(i, end - i);
    if (token.front() == '+') token.remove_prefix(1);
    double number = 0;
    const auto [stop, ec] = std::from_chars(token.data(), token.data() + token.size(), number);
    if (ec != std::errc() || stop != token.data() + token.size() || !std::isfinite(number)) return false;
    ++numbers;
    i = end;
  }
  return numbers == 4;
}

// Width and height of the largest <svg> element; nothing when one declares no usable size.
std::optional<std::pair<double, double>> SvgDeclaredSize(std::string_view text) {
  text = text.substr(0, text.find('\0'));  // the parser stops at a NUL
  double maxW = 0, maxH = 0;
  bool any = false;
  // Tags as the parser splits them: from a '<' in content to the next '>', quotes or not.
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const size_t close = text.find('>', at + 1);
    std::string_view tag = text.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1);
    at = close == std::string_view::npos ? text.size() : close + 1;
    if (close == std::string_view::npos) break;  // an unclosed tag is never parsed
    size_t i = 0;
    while (i < tag.size() && IsXmlSpace(tag[i])) ++i;
    size_t nameEnd = i;
    while (nameEnd < tag.size() && !IsXmlSpace(tag[nameEnd])) ++nameEnd;
    if (tag.substr(i, nameEnd - i) != "svg") continue;
    i = nameEnd;
    std::optional<double> width, height;
    bool badSize = false;
    int attributes = 0;
    // name up to a space or '='; then anything up to a quote; the value up to the same quote.
    while (i < tag.size()) {
      while (i < tag.size() && IsXmlSpace(tag[i])) ++i;
      if (i >= tag.size() || tag[i] == '/') break;
      if (++attributes > 100) return std::nullopt;  // past the parser's own limit
      const size_t nameStart = i;
      while (i < tag.size() && !IsXmlSpace(tag[i]) && tag[i] != '=') ++i;
      const std::string_view name = tag.substr(nameStart, i - nameStart);
      if (i < tag.size()) ++i;
      while (i < tag.size() && tag[i] != '"' && tag[i] != '\'') ++i;
      if (i >= tag.size()) break;
      const char quote = tag[i++];
      const size_t valueEnd = std::min(tag.find(quote, i), tag.size());
      const std::string_view value = tag.substr(i, valueEnd - i);
      i = std::min(valueEnd + 1, tag.size());
      if (name == "width" || name == "height") {
        const auto length = SvgLength(value);
        if (!length) badSize = true;
        (name == "width" ? width : height) = length;
      } else if (name == "viewBox" && !IsPlainViewBox(value)) {
        return std::nullopt;  // nanosvg stops reading the element's attributes at a short one
      }
    }
    if (badSize || !width || !height) return std::nullopt;
    maxW = std::max(maxW, *width);
    maxH = std::max(maxH, *height);
    any = true;
  }
  if (!any) return std::nullopt;
  return std::make_pair(maxW, maxH);
}

bool SvgSizeAcceptable(std::span<const uint8_t> bytes, int width, int height, std::string* error) {
  double w = width, h = height;
  if (width <= 0 || height <= 0) {
    const auto size = SvgDeclaredSize(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!size) {
      SetError(error, "SVG picture without a readable size");
      return false;
    }
    if (width > 0) {
      w = width;
      h = size->second * (width / size->first);
    } else if (height > 0) {
      h = height;
      w = size->first * (height / size->second);
    } else {
      w = size->first;
      h = size->second;
    }
  }
  if (!(w <= Image::kMaxSide) || !(h <= Image::kMaxSide)) {
    SetError(error, "SVG picture too large: " + std::to_string(std::min(w, 1e9)) + "x" + std::to_string(std::min(h, 1e9)));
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
  // Only the formats the app uses: SDL_image's other loaders (XCF, TGA, PCX, ...) believe the
  // sizes their headers claim, and none of our pictures comes in them.
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const char* type = nullptr;
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) {
    type = "PNG";
  } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    type = "JPG";
  } else if (IMG_isSVG(rw)) {
    SDL_RWclose(rw);
    return DecodeSvg(bytes, 0, 0, error);
  } else {
    SDL_RWclose(rw);
    SetError(error, "not a PNG, JPEG or SVG picture");
    return std::nullopt;
  }
  return FromDecoded(IMG_LoadTyped_RW(rw, 1, type), error);
}

std::optional<Image> Image::FromDecoded(SDL_Surface* surface, std::string* error) {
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

std::optional<Image> Image::DecodeSvg(std::span<const uint8_t> bytes, int width, int height, std::string* error) {
  if (bytes.empty()) {
    SetError(error, "no image data");
    return std::nullopt;
  }
  // Both sides asked for: that is the size. One side: the other follows the declared aspect.
  if (!SvgSizeAcceptable(bytes, width, height, error)) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    SetError(error, SDL_GetError());
    return std::nullopt;
  }
  SDL_Surface* surface = (width > 0 || height > 0) ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_LoadSVG_RW(rw);
  SDL_RWclose(rw);
  return FromDecoded(surface, error);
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
