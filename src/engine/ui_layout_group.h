// LayoutGroup: stacks a container's children in a column, a row or a grid, and can size the
// container to fit them (scroll view contents, lists rebuilt from templates).
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// Children keep their own size (a grid gives each cellSize) and are placed from the top-left
// corner inside the padding, in sibling order; inactive children take no room. The layout is
// redone every frame (LateUpdate) and whenever Rebuild is called, so a list refilled during a
// frame is in place before it is drawn. With fitContent the container grows or shrinks along
// the direction of the flow (height for columns and grids, width for rows); give a growing
// list its pivot on the edge that should stay put (y = 1 to grow downwards).
class LayoutGroup : public Component {
 public:
  enum class Kind { Vertical, Horizontal, Grid };

  Kind kind = Kind::Vertical;
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  Vec2 spacing;
  Vec2 cellSize{100.0f, 100.0f};  // Grid only
  int columns = 0;                // Grid only; 0: as many as fit the width
  bool fitContent = false;

  void Rebuild();

 protected:
  void LateUpdate() override { Rebuild(); }
};

}  // namespace engine
