/*
 * Builds a single world-to-pixel matrix and uses it, or its inverse, for both conversion
 * directions, so drawing and picking agree. The overloads that take no size read the engine's
 * current screen size. Choosing the main camera starts from the same filtered, depth-sorted list
 * that AllActive returns.
 */
#include "engine/camera.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

Rect Camera::PixelViewport(int w, int h) const {
  return {viewport.x * static_cast<float>(w), viewport.y * static_cast<float>(h), viewport.w * static_cast<float>(w),
          viewport.h * static_cast<float>(h)};
}

// A viewport without height gives 1 instead of dividing by zero.
float Camera::Aspect(int w, int h) const {
  const Rect r = PixelViewport(w, h);
  return r.h > 0.0f ? r.w / r.h : 1.0f;
}

Affine2 Camera::WorldToScreenMatrix(int w, int h) const {
  const Rect r = PixelViewport(w, h);
  const float halfH = orthographicSize;
  const float halfW = halfH * Aspect(w, h);
  // world -> view (undo the camera's placement), view -> pixels (flip y, centre in viewport).
  const Vec3 pos = GetNode()->Position();
  // Scale is fixed at 1, so scaling the node does not zoom the view.
  Affine2 cam = Affine2::TRS(pos.xy(), GetNode()->Rotation(), {1.0f, 1.0f});
  Affine2 toView;
  if (!cam.TryInverse(toView)) toView = Affine2::Identity();
  const float sx = halfW > 0.0f ? r.w / (2.0f * halfW) : 0.0f;
  const float sy = halfH > 0.0f ? r.h / (2.0f * halfH) : 0.0f;
  // With orthographicSize 5 and a full 1280x720 target, both scales come to 72 pixels per unit:
  // the camera's position lands on (640, 360) and a point one unit above it on y = 288.
  const Affine2 toPixels{sx, 0.0f, 0.0f, -sy, r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  return toPixels * toView;
}

Vec2 Camera::WorldToScreen(Vec2 world, int w, int h) const { return WorldToScreenMatrix(w, h).Apply(world); }

Vec2 Camera::ScreenToWorld(Vec2 screen, int w, int h) const {
  Affine2 inv;
  // A zero size or an empty viewport leaves zero scales and no inverse, so the camera's own
  // position is the answer.
  if (!WorldToScreenMatrix(w, h).TryInverse(inv)) return GetNode()->Position().xy();
  return inv.Apply(screen);
}

Vec2 Camera::ScreenToWorld(Vec2 screen) const {
  Engine& e = GetEngine();
  return ScreenToWorld(screen, e.ScreenWidth(), e.ScreenHeight());
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  Engine& e = GetEngine();
  return WorldToScreen(world, e.ScreenWidth(), e.ScreenHeight());
}

std::vector<Camera*> Camera::AllActive(Engine& engine) {
  std::vector<Camera*> cams = engine.FindComponents<Camera>();
  std::erase_if(cams, [](Camera* c) { return !c->IsActiveAndEnabled(); });
  // The sort is stable, so cameras of equal depth keep the order FindComponents gave.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return cams;
}

Camera* Camera::Main(Engine& engine) {
  const std::vector<Camera*> cams = AllActive(engine);
  for (Camera* c : cams)
    if (c->isMain) return c;
  return cams.empty() ? nullptr : cams.front();
}

}  // namespace engine
