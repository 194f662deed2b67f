#include "engine/headless_backend.h"

#include <SDL.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/scene_renderer.h"

namespace engine {

HeadlessBackend::HeadlessBackend(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) { Create(); }

HeadlessBackend::~HeadlessBackend() { Release(); }

void HeadlessBackend::Create() {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) LogError(std::string("headless renderer unavailable: ") + SDL_GetError());
  device_ = std::make_unique<RenderDevice>(renderer_);
  if (renderer_) device_->Clear({0, 0, 0, 1});
}

void HeadlessBackend::Release() {
  device_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

void HeadlessBackend::Resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_) return;
  Release();
  width_ = width;
  height_ = height;
  Create();
}

void HeadlessBackend::Render(Engine& engine) {
  if (!renderer_) return;
  SceneRenderer::RenderFrame(engine, *device_);
  SDL_RenderFlush(renderer_);
}

std::optional<Image> HeadlessBackend::CaptureFrame(Engine&) {
  if (!renderer_) return std::nullopt;
  device_->SetTarget(nullptr);
  return device_->ReadPixels();
}

}  // namespace engine
