// SceneRenderer: draws the world through its cameras, then the interface, onto a RenderDevice.
#pragma once

#include <optional>
#include <vector>

#include "engine/image.h"
#include "engine/render_device.h"

namespace engine {

class Camera;
class Engine;
class Node;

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
  // The camera's view of `root`'s subtree alone into its viewport of a render target: root is
  // drawn whether or not it (or a parent) is active, nodes under it only when active. A portrait
  // stand kept out of every other camera's sight this way costs nothing while not asked for.
  static bool RenderSubtreeToTexture(Engine& engine, Camera& camera, Node& root, Texture& target);
  // Several of those into one target, bound once: every binding of a target costs a renderer
  // the load and store of the output it leaves, the screen included.
  struct Shot {
    Camera* camera;
    Node* root;
  };
  static bool RenderSubtreesToTexture(Engine& engine, const std::vector<Shot>& shots, Texture& target);

  // The device of the engine's back end, or the private offscreen one when it has none.
  static RenderDevice& DeviceFor(Engine& engine);
};

}  // namespace engine
