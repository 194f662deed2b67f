#include "engine/render_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/log.h"

namespace engine {
namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

std::atomic<uint64_t> nextSerial{1};

}  // namespace

// ---------------------------------------------------------------- Texture

TexturePtr Texture::FromImage(Image image, std::string name) {
  TexturePtr t(new Texture());
  t->width_ = image.Width();
  t->height_ = image.Height();
  t->image_ = std::move(image);
  t->name_ = std::move(name);
  return t;
}

TexturePtr Texture::CreateTarget(int width, int height, std::string name) {
  TexturePtr t(new Texture());
  t->width_ = std::max(width, 0);
  t->height_ = std::max(height, 0);
  t->target_ = true;
  t->name_ = std::move(name);
  return t;
}

Texture::~Texture() { Release(); }

void Texture::Release() {
  if (native_ && !deviceAlive_.expired()) SDL_DestroyTexture(native_);
  native_ = nullptr;
  nativeDevice_ = 0;
  deviceAlive_.reset();
}

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  if (image_.Width() != width_ || image_.Height() != height_) Release();
  width_ = image_.Width();
  height_ = image_.Height();
}

SDL_Texture* Texture::Native(RenderDevice& device) {
  if (width_ <= 0 || height_ <= 0) return nullptr;
  if (native_ && (nativeDevice_ != device.Serial() || deviceAlive_.expired())) Release();
  if (target_) {
    if (!native_) {
      native_ = SDL_CreateTexture(device.Native(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_, height_);
      if (!native_) {
        LogWarning(std::string("render target ") + name_ + " could not be made: " + SDL_GetError());
        return nullptr;
      }
      SDL_SetTextureBlendMode(native_, SDL_BLENDMODE_BLEND);
      nativeDevice_ = device.Serial();
      deviceAlive_ = device.AliveToken();
    }
    return native_;
  }
  if (!native_) {
    native_ = image_.ToTexture(device.Native());
    if (!native_) return nullptr;
    nativeDevice_ = device.Serial();
    deviceAlive_ = device.AliveToken();
    uploadedVersion_ = image_.Version();
  } else if (uploadedVersion_ != image_.Version()) {
    SDL_UpdateTexture(native_, nullptr, image_.Data(), image_.Width() * 4);
    uploadedVersion_ = image_.Version();
  }
  return native_;
}

// ---------------------------------------------------------------- RenderDevice

RenderDevice::RenderDevice(SDL_Renderer* renderer)
    : renderer_(renderer), serial_(nextSerial++), alive_(std::make_shared<int>(0)) {
  if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

RenderDevice::~RenderDevice() {
  if (renderer_ && target_) SDL_SetRenderTarget(renderer_, nullptr);
}

int RenderDevice::OutputWidth() const {
  if (target_) return target_->Width();
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int RenderDevice::OutputHeight() const {
  if (target_) return target_->Height();
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void RenderDevice::Clear(Color color) {
  if (!renderer_) return;
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  // Clearing ignores the clip in some renderers and not in others; make it always whole.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderClear(renderer_);
  ApplyClip();
}

void RenderDevice::DrawQuad(Texture* texture, const QuadCorner corners[4], Color tint) {
  if (!renderer_ || tint.a <= 0.0f) return;
  SDL_Texture* native = texture ? texture->Native(*this) : nullptr;
  if (texture && !native) return;
  const SDL_Color c = ToSdl(tint);
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {corners[i].position.x, corners[i].position.y};
    v[i].color = c;
    v[i].tex_coord = {corners[i].uv.x, corners[i].uv.y};
  }
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, native, v, 4, kIndices, 6);
}

void RenderDevice::FillRect(Rect rect, Color color) {
  if (!renderer_ || color.a <= 0.0f || rect.w <= 0 || rect.h <= 0) return;
  const SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderFillRectF(renderer_, &r);
}

void RenderDevice::DrawTexture(Texture* texture, Rect dest, Color tint, Rect uv) {
  const QuadCorner q[4] = {
      {{dest.x, dest.y}, {uv.x, uv.y}},
      {{dest.x + dest.w, dest.y}, {uv.x + uv.w, uv.y}},
      {{dest.x + dest.w, dest.y + dest.h}, {uv.x + uv.w, uv.y + uv.h}},
      {{dest.x, dest.y + dest.h}, {uv.x, uv.y + uv.h}},
  };
  DrawQuad(texture, q, tint);
}

void RenderDevice::PushClip(Rect rect) {
  if (!clips_.empty()) {
    const Rect& o = clips_.back();
    const float x0 = std::max(rect.x, o.x), y0 = std::max(rect.y, o.y);
    const float x1 = std::min(rect.x + rect.w, o.x + o.w), y1 = std::min(rect.y + rect.h, o.y + o.h);
    rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_.push_back(rect);
  ApplyClip();
}

void RenderDevice::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

void RenderDevice::ApplyClip() {
  if (!renderer_) return;
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const Rect& c = clips_.back();
  const int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
  const int x1 = static_cast<int>(std::ceil(c.x + c.w)), y1 = static_cast<int>(std::ceil(c.y + c.h));
  // SDL treats an empty clip rectangle as "no clip", so a fully hidden area gets a 1px
  // rectangle outside the output instead.
  SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  if (r.w <= 0 || r.h <= 0) r = {-10, -10, 1, 1};
  SDL_RenderSetClipRect(renderer_, &r);
}

bool RenderDevice::SetTarget(Texture* target) {
  if (!renderer_) return false;
  SDL_Texture* native = nullptr;
  if (target) {
    if (!target->IsTarget()) return false;
    native = target->Native(*this);
    if (!native) return false;
  }
  if (SDL_SetRenderTarget(renderer_, native) != 0) {
    LogWarning(std::string("cannot bind render target: ") + SDL_GetError());
    return false;
  }
  target_ = target;
  clips_.clear();
  ApplyClip();
  return true;
}

std::optional<Image> RenderDevice::ReadPixels() {
  if (!renderer_) return std::nullopt;
  const int w = OutputWidth(), h = OutputHeight();
  if (w <= 0 || h <= 0) return std::nullopt;
  Image image(w, h);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.Data(), w * 4) != 0) {
    LogWarning(std::string("cannot read pixels: ") + SDL_GetError());
    return std::nullopt;
  }
  image.Touch();
  return image;
}

std::optional<Image> RenderDevice::ReadTexture(Texture& target) {
  Texture* previous = target_;
  if (!SetTarget(&target)) return std::nullopt;
  auto image = ReadPixels();
  SetTarget(previous);
  return image;
}

}  // namespace engine
