/*
 * Loads a sprite's picture by path and derives its box: Size feeds LocalBounds, whose corners
 * WorldBounds carries through the node's transform.
 */
#include "engine/sprite_renderer.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/resources.h"

namespace engine {

void SpriteRenderer::SetSpritePath(const std::string& path) {
  // Animation tracks set the same path every frame; an empty one means "no picture".
  if (path.empty()) {
    sprite_.reset();
    return;
  }
  // The unchanged picture is kept without asking Resources. An empty sprite_ never matches, so a
  // missing path is looked up on each call.
  if (sprite_ && sprite_->Name() == path) return;
  sprite_ = Resources::Default().LoadTexture(path);
}

Vec2 SpriteRenderer::Size() const {
  if (hasSize_) return size_;
  // Guards the division below; a picture 200 pixels wide at 100 per unit is 2 units wide.
  if (!sprite_ || pixelsPerUnit <= 0.0f) return {};
  return {sprite_->Width() / pixelsPerUnit, sprite_->Height() / pixelsPerUnit};
}

Rect SpriteRenderer::LocalBounds() const {
  const Vec2 s = Size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Rect SpriteRenderer::WorldBounds() const {
  const Rect l = LocalBounds();
  const Affine2 m = GetNode() ? GetNode()->WorldMatrix() : Affine2::Identity();
  const Vec2 p[4] = {m.Apply({l.x, l.y}), m.Apply({l.x + l.w, l.y}), m.Apply({l.x + l.w, l.y + l.h}), m.Apply({l.x, l.y + l.h})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
