// SpriteRenderer: draws a picture on its node, with tint, flips, pivot and a depth order.
#pragma once

#include <string>

#include "engine/animatable_visual.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/render_device.h"

namespace engine {

// Size: the picture's pixels divided by pixelsPerUnit, unless a size is set. The node's full
// world transform (rotation, non-uniform scale, parents) is applied around the pivot.
//
// Depth order, back to front: ascending sortingOrder; within the same sortingOrder the larger
// world z first (smaller z is nearer the camera); ties keep tree order, later nodes on top.
class SpriteRenderer : public Component, public AnimatableVisual {
 public:
  Color color;               // tint; multiplies the picture's colours
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;
  float pixelsPerUnit = 100.0f;
  Vec2 pivot{0.5f, 0.5f};    // in the picture, (0, 0) bottom-left, (1, 1) top-right

  void SetSprite(TexturePtr sprite) { sprite_ = std::move(sprite); }
  const TexturePtr& Sprite() const { return sprite_; }
  // Loads from the app's resources; a missing picture (or an empty path) leaves it empty.
  void SetSpritePath(const std::string& path) override;
  Color GetTint() const override { return color; }
  void SetTint(Color tint) override { color = tint; }

  // Size in local units; overrides the natural size until ClearSize.
  void SetSize(Vec2 size) { size_ = size; hasSize_ = true; }
  void ClearSize() { hasSize_ = false; }
  Vec2 Size() const;
  // Corners in local space, counter-clockwise from the bottom-left.
  Rect LocalBounds() const;
  // Axis-aligned box around the drawn quad in world units.
  Rect WorldBounds() const;

 private:
  TexturePtr sprite_;
  Vec2 size_;
  bool hasSize_ = false;
};

}  // namespace engine
