// SceneRenderer: draws the world through its cameras, then the interface, onto a RenderDevice.
#pragma once

#include <optional>

#include "engine/image.h"
#include "engine/render_device.h"

namespace engine {

class Camera;
class Engine;

class SceneRenderer {
 public:
  // One frame: every active camera in ascending depth (a camera with a CameraTarget draws into
  // its texture), then every screen-space canvas, on the device's screen, or into `screen`
  // (a render target of the screen's size) when given.
  static void RenderFrame(Engine& engine, RenderDevice& device, Texture* screen = nullptr);
  // One camera's view into the device's current output (clears it if the camera clears).
  static void RenderCamera(Engine& engine, RenderDevice& device, Camera& camera);
  // The camera's view at width x height pixels, read back; for thumbnails, icons and photos.
  // Works with or without a back end (a private offscreen device stands in).
  static std::optional<Image> RenderCameraToImage(Engine& engine, Camera& camera, int width, int height);
  // The camera's view drawn into an existing render target.
  static bool RenderCameraToTexture(Engine& engine, Camera& camera, Texture& target);

  // The device of the engine's back end, or the private offscreen one when it has none.
  static RenderDevice& DeviceFor(Engine& engine);
};

}  // namespace engine
