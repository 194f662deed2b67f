// SdlBackend: a resizable SDL2 window with an accelerated renderer (software when there is none).
#pragma once

#include <memory>
#include <string>

#include "engine/render_backend.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

// Pointer coordinates and Width()/Height() are window units. The window is not asked for a
// high-density back buffer, so the renderer draws in those same units and hit tests agree.
class SdlBackend : public RenderBackend {
 public:
  // Nullptr (and *error set) when there is no display or the window cannot be made.
  static std::unique_ptr<SdlBackend> Create(const std::string& title, int width, int height, std::string* error = nullptr,
                                            RendererKind kind = RendererKind::Auto);
  ~SdlBackend() override;

  void PollEvents(Engine& engine) override;
  void WaitEvents(double seconds) override;
  bool HasVsync() const override { return vsync_; }
  int RefreshRate() const override { return refreshRate_; }
  bool Render(Engine& engine) override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  RenderDevice& Device() override { return *device_; }
  // Draws the current frame again into an offscreen target and reads it (the presented
  // buffer cannot be read back reliably).
  std::optional<Image> CaptureFrame(Engine& engine) override;

  SDL_Window* Window() const { return window_; }
  bool IsAccelerated() const { return accelerated_; }
  RendererKind Renderer() const override { return accelerated_ ? RendererKind::Gl : RendererKind::Software; }

 private:
  SdlBackend() = default;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
  int width_ = 0;
  int height_ = 0;
  bool accelerated_ = false;
  bool vsync_ = false;
  int refreshRate_ = 0;
};

}  // namespace engine
