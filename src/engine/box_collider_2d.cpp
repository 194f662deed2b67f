/*
 * Finds the active colliders under a world point, ordered by z with the smallest first.
 */
#include "engine/box_collider_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace engine {

bool BoxCollider2D::OverlapPoint(Vec2 worldPoint) const {
  Affine2 inv;
  if (!GetNode()->WorldMatrix().TryInverse(inv)) return false;  // squashed flat: no area
  // In local space the box is upright whatever the node's rotation, so half sizes suffice: a 4 by
  // 2 box reaches 2 sideways and 1 up or down from its offset.
  const Vec2 local = inv.Apply(worldPoint) - offset;
  return std::fabs(local.x) <= std::fabs(size.x) * 0.5f && std::fabs(local.y) <= std::fabs(size.y) * 0.5f;
}

std::vector<BoxCollider2D*> Physics2D::OverlapPoint(Engine& engine, Vec2 worldPoint) {
  struct Hit {
    BoxCollider2D* collider;
    float z;
    size_t order;
  };
  std::vector<Hit> hits;
  const std::vector<BoxCollider2D*> all = engine.FindComponents<BoxCollider2D>();
  for (size_t i = 0; i < all.size(); ++i) {
    BoxCollider2D* c = all[i];
    if (c->IsActiveAndEnabled() && c->OverlapPoint(worldPoint)) hits.push_back({c, c->GetNode()->Position().z, i});
  }
  // At equal z the collider found later comes first; the index leaves no ties.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.z != b.z ? a.z < b.z : a.order > b.order; });
  std::vector<BoxCollider2D*> out;
  out.reserve(hits.size());
  for (const Hit& h : hits) out.push_back(h.collider);
  return out;
}

}  // namespace engine
