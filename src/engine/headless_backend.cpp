#include "engine/headless_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/log.h"
#include "engine/scene_renderer.h"

namespace engine {

bool ParseRendererKind(std::string_view text, RendererKind* out) {
  if (text == "auto") *out = RendererKind::Auto;
  else if (text == "gl") *out = RendererKind::Gl;
  else if (text == "software") *out = RendererKind::Software;
  else return false;
  return true;
}

HeadlessBackend::HeadlessBackend(int width, int height, RendererKind kind)
    : width_(std::max(1, width)), height_(std::max(1, height)), asked_(kind) {
  Create();
}

HeadlessBackend::~HeadlessBackend() { Release(); }

void HeadlessBackend::Create() {
  if (asked_ != RendererKind::Software && CreateGl()) return;
  if (asked_ == RendererKind::Gl) {
    LogError(std::string("headless GL renderer unavailable: ") + SDL_GetError());
    return;
  }
  CreateSoftware();
}

bool HeadlessBackend::CreateGl() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // The offscreen driver needs no display; a process that already has video (a window, a
    // test that chose a driver) keeps the driver it has.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  // The window only carries the GL context; frames go to screen_, so it can stay tiny.
  window_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  SDL_RendererInfo info{};
  if (renderer_ && (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE) ||
                    std::strcmp(info.name, "software") == 0)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (renderer_) {
    glFlush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    device_ = std::make_unique<RenderDevice>(renderer_);
    screen_ = Texture::CreateTarget(width_, height_, "screen");
    if (device_->SetTarget(screen_.get())) {
      device_->Clear({0, 0, 0, 1});
      LogInfo(std::string("headless renderer: ") + info.name);
      return true;
    }
  }
  Release();
  return false;
}

void HeadlessBackend::CreateSoftware() {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) LogError(std::string("headless renderer unavailable: ") + SDL_GetError());
  device_ = std::make_unique<RenderDevice>(renderer_);
  if (renderer_) device_->Clear({0, 0, 0, 1});
}

void HeadlessBackend::Release() {
  screen_.reset();
  device_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  surface_ = nullptr;
  window_ = nullptr;
  glFlush_ = nullptr;
}

void HeadlessBackend::Resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  if (window_) {
    // Same device, so every uploaded texture survives; only the screen is new.
    screen_ = Texture::CreateTarget(width_, height_, "screen");
    if (device_->SetTarget(screen_.get())) {
      device_->Clear({0, 0, 0, 1});
      return;
    }
  }
  Release();
  Create();
}

bool HeadlessBackend::Render(Engine& engine) {
  if (!renderer_) return false;
  device_->BeginFrame();
  SceneRenderer::RenderFrame(engine, *device_, screen_.get());
  const bool drew = device_->EndFrame();
  if (drew) {
    SDL_RenderFlush(renderer_);
    // Nothing is ever presented here, so GL would keep the frame's drawing queued: a software
    // GL (Mesa's llvmpipe) then draws it only when a picture it uses changes, making the next
    // texture upload (a video frame) wait for the whole frame. Flushed, it draws meanwhile.
    if (glFlush_) glFlush_();
  }
  return drew;
}

std::optional<Image> HeadlessBackend::CaptureFrame(Engine&) {
  if (!renderer_) return std::nullopt;
  if (screen_) return device_->ReadTexture(*screen_);
  device_->SetTarget(nullptr);
  return device_->ReadPixels();
}

}  // namespace engine
