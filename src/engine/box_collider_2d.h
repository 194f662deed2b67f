// BoxCollider2D and Physics2D: box hit areas on nodes and the query of which lie under a point.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// An axis-aligned box in its node's local space (so it turns and stretches with the node).
class BoxCollider2D : public Component {
 public:
  Vec2 size{1.0f, 1.0f};
  Vec2 offset;

  // True when the world point lies inside the box (edges included).
  bool OverlapPoint(Vec2 worldPoint) const;
};

class Physics2D {
 public:
  // Active, enabled colliders under the point, nearest first: ascending world z, and among
  // equal z the one later in tree order (drawn on top) first.
  static std::vector<BoxCollider2D*> OverlapPoint(Engine& engine, Vec2 worldPoint);
};

}  // namespace engine
