// HeadlessBackend: renders into an offscreen software surface; no display or window needed.
#pragma once

#include <memory>

#include "engine/render_backend.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

// Same drawing path as the window (SceneRenderer on an SDL renderer), so what tests and
// scripted runs capture is what the window would show. Input comes only by injection.
class HeadlessBackend : public RenderBackend {
 public:
  explicit HeadlessBackend(int width = 1280, int height = 720);
  ~HeadlessBackend() override;

  // False when the surface or renderer could not be made (out of memory).
  bool Ok() const { return renderer_ != nullptr; }
  // Like a window resize: the layout follows at the next frame.
  void Resize(int width, int height);

  void PollEvents(Engine&) override {}
  void Render(Engine& engine) override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  RenderDevice& Device() override { return *device_; }
  std::optional<Image> CaptureFrame(Engine& engine) override;

 private:
  void Create();
  void Release();

  int width_;
  int height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<RenderDevice> device_;
};

}  // namespace engine
