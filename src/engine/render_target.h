// CameraTarget: makes the camera on the same node draw into a texture instead of the screen.
#pragma once

#include "engine/component.h"
#include "engine/render_device.h"

namespace engine {

// Put next to a Camera. Each frame that camera draws into `target` (a Texture::CreateTarget)
// rather than onto the screen, so a RawImage can show it live (avatar portraits). Without a
// target the camera draws nothing at all.
class CameraTarget : public Component {
 public:
  TexturePtr target;
};

}  // namespace engine
