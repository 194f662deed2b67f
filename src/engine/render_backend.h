// RenderBackend: what both back ends (window and headless) share: a RenderDevice and captures.
#pragma once

#include <optional>
#include <string_view>

#include "engine/backend.h"
#include "engine/image.h"
#include "engine/render_device.h"

namespace engine {

// Which SDL renderer a back end draws with. Auto takes the accelerated one (OpenGL, through EGL
// when headless) and falls back to software where there is no GL; the other two insist.
enum class RendererKind { Auto, Gl, Software };

// "auto", "gl", "software"; false for anything else.
bool ParseRendererKind(std::string_view text, RendererKind* out);

class RenderBackend : public Backend {
 public:
  virtual RenderDevice& Device() = 0;
  // The picture of the last drawn frame, as the user saw it.
  virtual std::optional<Image> CaptureFrame(Engine& engine) = 0;
  // The renderer actually in use: Gl or Software, never Auto.
  virtual RendererKind Renderer() const = 0;
};

}  // namespace engine
