// Screenshot: captures a camera's view into an image (film thumbnails, photos).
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

  // A capture was taken this frame; it becomes `copyTex` at the end of the frame.
  bool takeShot = false;
  bool copyTex = false;
  // The last capture: opaque RGB (alpha 255), 8 bits per channel.
  engine::Image texture;
  std::function<void(const engine::Image&)> CopyTexture;

  // Captures the camera at once and hands the picture to `copytex` at the end of the next frame.
  // Rendering at the request matters: whoever asks may change the stage before this frame is
  // drawn (Next saves keyframe 1, then shows keyframe 2 in the same frame).
  // False (nothing will be handed over) when the camera cannot be captured.
  bool TakeShot(std::function<void(const engine::Image&)> copytex);

 protected:
  void Start() override;
  void LateUpdate() override;
  // A capture not handed over yet goes to its caller now: the film maker can close in the frame
  // of a save (the side menu's save and "Más tarde"), and the store waits for that picture.
  void OnDestroy() override;

 private:
  bool Capture();
};
