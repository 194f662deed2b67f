// AnimatableVisual: what an animator needs from a drawn component (sprite swap and colour tint).
#pragma once

#include <string>

#include "engine/math.h"

namespace engine {

// Implemented by the sprite renderer (or any drawn component) next to Component:
//   class SpriteRenderer : public Component, public AnimatableVisual { ... };
// The animator finds it with GetComponent<AnimatableVisual>() on a track's target node.
// Sprite tracks call SetSpritePath with a resource path from the clip; colour tracks read the
// tint, change one channel and write it back.
class AnimatableVisual {
 public:
  virtual ~AnimatableVisual() = default;
  virtual void SetSpritePath(const std::string& path) = 0;
  virtual Color GetTint() const = 0;
  virtual void SetTint(Color tint) = 0;
};

}  // namespace engine
