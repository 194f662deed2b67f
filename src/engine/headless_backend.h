// HeadlessBackend: renders offscreen, with no display: OpenGL on a hidden window of SDL's
// "offscreen" video driver (EGL), or the software renderer on a surface where there is no GL.
#pragma once

#include <memory>

#include "engine/render_backend.h"

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Window;

namespace engine {

// Same drawing path as the window (SceneRenderer on an SDL renderer), so what tests and
// scripted runs capture is what the window would show. Input comes only by injection.
// On GL the frame is drawn into a render target of the screen's size (a hidden window's own
// buffer cannot be read back reliably once presented); on software straight onto the surface.
class HeadlessBackend : public RenderBackend {
 public:
  explicit HeadlessBackend(int width = 1280, int height = 720, RendererKind kind = RendererKind::Auto);
  ~HeadlessBackend() override;

  // False when no renderer could be made (out of memory, or GL asked for and missing).
  bool Ok() const { return renderer_ != nullptr; }
  // Like a window resize: the layout follows at the next frame.
  void Resize(int width, int height);

  void PollEvents(Engine&) override {}
  bool Render(Engine& engine) override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  RenderDevice& Device() override { return *device_; }
  std::optional<Image> CaptureFrame(Engine& engine) override;
  RendererKind Renderer() const override { return window_ ? RendererKind::Gl : RendererKind::Software; }

 private:
  void Create();
  bool CreateGl();
  void CreateSoftware();
  void Release();

  int width_;
  int height_;
  RendererKind asked_;
  SDL_Window* window_ = nullptr;    // GL only
  SDL_Surface* surface_ = nullptr;  // software only
  SDL_Renderer* renderer_ = nullptr;
  void (*glFlush_)() = nullptr;  // GL only
  std::unique_ptr<RenderDevice> device_;
  TexturePtr screen_;  // GL only
};

}  // namespace engine
