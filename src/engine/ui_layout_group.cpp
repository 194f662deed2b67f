/*
 * Walks the active children in sibling order with a running corner (x, y) and the furthest right
 * and bottom edges reached so far. Each child is anchored to the container's top-left and placed
 * from that corner, which a column or row advances by the child's size and a grid recomputes from
 * the index. The edges then give the fitted size of the container.
 */
#include "engine/ui_layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/ui_canvas.h"

namespace engine {

void LayoutGroup::Rebuild() {
  RectTransform* self = GetComponent<RectTransform>();
  if (!self) return;
  std::vector<RectTransform*> items;
  for (Node* child : GetNode()->Children())
    if (child->ActiveSelf())
      if (auto* rt = child->GetComponent<RectTransform>()) items.push_back(rt);

  const float width = self->LocalRect().w;
  int cols = 1;
  if (kind == Kind::Grid) {
    // With width 320, side paddings 10, cells 100 and spacing 10, (320 - 20 + 10) / 110 gives 2
    // columns; the extra spacing is added because the last cell has no gap after it.
    cols = columns > 0 ? columns
                       : std::max(1, static_cast<int>(std::floor((width - paddingLeft - paddingRight + spacing.x) / std::max(1.0f, cellSize.x + spacing.x))));
  }
  // Top-left corner of each child, measured right and down from the container's top-left.
  float x = paddingLeft, y = paddingTop, extentX = 0.0f, extentY = 0.0f;
  for (size_t i = 0; i < items.size(); ++i) {
    RectTransform* rt = items[i];
    if (kind == Kind::Grid) {
      rt->sizeDelta = cellSize;
      const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
      x = paddingLeft + col * (cellSize.x + spacing.x);
      y = paddingTop + row * (cellSize.y + spacing.y);
    }
    const Vec2 size = rt->sizeDelta;
    rt->anchorMin = rt->anchorMax = {0.0f, 1.0f};
    // The anchored position locates the pivot with y upwards, so a 100x40 child at corner (10, 5)
    // with a centred pivot gets (60, -25).
    rt->anchoredPosition = {x + rt->pivot.x * size.x, -(y + (1.0f - rt->pivot.y) * size.y)};
    extentX = std::max(extentX, x + size.x);
    extentY = std::max(extentY, y + size.y);
    if (kind == Kind::Vertical) y += size.y + spacing.y;
    if (kind == Kind::Horizontal) x += size.x + spacing.x;
  }
  if (!fitContent) return;
  const Rect now = self->LocalRect();
  if (kind == Kind::Horizontal) {
    const float want = items.empty() ? paddingLeft + paddingRight : extentX + paddingRight;
    self->sizeDelta.x += want - now.w;
  } else {
    const float want = items.empty() ? paddingTop + paddingBottom : extentY + paddingBottom;
    self->sizeDelta.y += want - now.h;
  }
}

}  // namespace engine
