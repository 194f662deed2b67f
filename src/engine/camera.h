// Camera: an orthographic view of the world from its node, with screen <-> world conversion.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// The camera looks along +z from its node's world position (world y up, x right); the node's
// world rotation turns the view. Screen coordinates are pixels with the origin top-left, y down.
// `viewport` is the part of the target it draws to, normalized (0..1), origin top-left.
class Camera : public Component {
 public:
  float orthographicSize = 5.0f;  // half the view height in world units
  Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool clearBackground = true;
  float depth = 0.0f;             // cameras draw in ascending depth
  Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};
  bool isMain = false;            // marks the scene's main camera

  // Width / height of the viewport on a target of that size.
  float Aspect(int targetWidth, int targetHeight) const;
  Rect PixelViewport(int targetWidth, int targetHeight) const;

  Vec2 ScreenToWorld(Vec2 screen, int targetWidth, int targetHeight) const;
  Vec2 WorldToScreen(Vec2 world, int targetWidth, int targetHeight) const;
  // The same on the engine's screen size.
  Vec2 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec2 world) const;
  // World -> target pixels, for drawing.
  Affine2 WorldToScreenMatrix(int targetWidth, int targetHeight) const;

  // The active camera marked isMain (lowest depth first); else the first active camera.
  static Camera* Main(Engine& engine);
  // Every active, enabled camera, by ascending depth (ties in tree order).
  static std::vector<Camera*> AllActive(Engine& engine);
};

}  // namespace engine
