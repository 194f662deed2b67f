/*
 * Renders a camera into an image at the moment of the request and delivers it from a later
 * LateUpdate. TakeShot stores the callback and captures; takeShot and then copyTex carry the
 * pending picture over two LateUpdate calls, and OnDestroy delivers it early if the component goes
 * first.
 */
#include "editor/screenshot.h"

#include "engine/camera.h"
#include "engine/node.h"
#include "engine/scene_renderer.h"
#include "platform/log.h"

void Screenshot::Start() {
  if (!cameraToScreen) cameraToScreen = GetComponent<engine::Camera>();
}

bool Screenshot::TakeShot(std::function<void(const engine::Image&)> copytex) {
  CopyTexture = std::move(copytex);
  if (!Capture()) return false;
  takeShot = true;
  return true;
}

bool Screenshot::Capture() {
  engine::Camera* cam = cameraToScreen ? cameraToScreen : GetComponent<engine::Camera>();
  if (!cam || thumbRes.width <= 0 || thumbRes.height <= 0) {
    platform::Log::Warning("Screenshot: no camera or no size to capture");
    return false;
  }
  auto shot = engine::SceneRenderer::RenderCameraToImage(GetEngine(), *cam, thumbRes.width, thumbRes.height);
  if (!shot) {
    platform::Log::Warning("Screenshot: the camera could not be captured");
    return false;
  }
  // The thumbnail has no transparency: the alpha channel is dropped as an RGB capture would.
  uint8_t* px = shot->Data();
  for (size_t i = 3; i < shot->ByteSize(); i += 4) px[i] = 255;
  shot->Touch();
  texture = std::move(*shot);
  return true;
}

void Screenshot::LateUpdate() {
  // Handed over one frame after it was taken, as callers expect.
  if (copyTex) {
    copyTex = false;
    if (CopyTexture) CopyTexture(texture);
  }
  // Tested after copyTex on purpose: the other way round, a shot would be raised and handed over
  // within one call, losing the frame of delay.
  if (takeShot) {
    takeShot = false;
    copyTex = true;
  }
}

void Screenshot::OnDestroy() {
  if (!takeShot && !copyTex) return;
  takeShot = copyTex = false;
  if (CopyTexture) CopyTexture(texture);
}
