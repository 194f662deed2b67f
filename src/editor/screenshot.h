// Screenshot: captures a camera's view into an image at the end of a frame (film thumbnails, photos).
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/image.h"

namespace engine {
class Camera;
}

class Screenshot : public engine::Component {
 public:
  // Configured: capture size in pixels, and the camera (the one on this node when left null).
  struct Resolution {
    int width = 320;
    int height = 180;
  };
  Resolution thumbRes;
  engine::Camera* cameraToScreen = nullptr;

  bool takeShot = false;
  bool copyTex = false;
  // The last capture: opaque RGB (alpha 255), 8 bits per channel.
  engine::Image texture;
  std::function<void(const engine::Image&)> CopyTexture;

  // Asks for a capture at the end of this frame; `copytex` receives it one frame later.
  void TakeShot(std::function<void(const engine::Image&)> copytex);

 protected:
  void Start() override;
  void LateUpdate() override;
};
