// RenderBackend: what both back ends (window and headless) share: a RenderDevice and captures.
#pragma once

#include <optional>

#include "engine/backend.h"
#include "engine/image.h"
#include "engine/render_device.h"

namespace engine {

class RenderBackend : public Backend {
 public:
  virtual RenderDevice& Device() = 0;
  // The picture of the last drawn frame, as the user saw it.
  virtual std::optional<Image> CaptureFrame(Engine& engine) = 0;
};

}  // namespace engine
