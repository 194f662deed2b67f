// SdlBackend: a resizable SDL2 window with an accelerated renderer (software when there is none).
#pragma once

#include <memory>
#include <string>

#include "engine/render_backend.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class Image;

// Smallest window the layouts stay usable in (16:9, the shape they are laid out for).
inline constexpr int kMinWindowWidth = 800;
inline constexpr int kMinWindowHeight = 450;

// F11 (not its auto-repeat) switches between a window and desktop fullscreen.
bool IsFullscreenToggle(const SDL_Event& ev);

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

  // The title bar and task bar picture; false when the window system refuses it.
  bool SetIcon(const Image& icon);
  // Desktop fullscreen (no mode change) or back to the window it was.
  void SetFullscreen(bool on);
  bool IsFullscreen() const;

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
