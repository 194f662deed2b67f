/*
 * Moves the content by writing its anchoredPosition from three sources: a drag, a wheel step or
 * jump through MoveBy, and the glide in LateUpdate. Each of these ends in ClampBy, which pushes
 * the content back over the viewport. Pointer positions and ScreenRect are in screen pixels with y
 * down, while anchoredPosition is in canvas units with y up, so deltas are divided by Scale() and
 * vertical ones change sign. While a drag lasts LateUpdate only measures velocity_; after release
 * it spends it.
 */
#include "engine/ui_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_layout_group.h"

namespace engine {

RectTransform* ScrollView::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

float ScrollView::Scale() const {
  const Canvas* c = GetNode()->GetComponentInParent<Canvas>();
  return c ? c->Scale() : 1.0f;
}

void ScrollView::Start() {
  if (RectTransform* v = View())
    if (!v->GetNode()->GetComponent<RectMask>()) v->GetNode()->AddComponent<RectMask>();
  Clamp();
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
  dragging_ = true;
  velocity_ = {};
  // previousContent_ starts here too, so the first speed sample of the drag does not include
  // movement made before it.
  if (RectTransform* c = content.Get()) dragStartContent_ = previousContent_ = c->anchoredPosition;
  dragStartPointer_ = e.pressPosition;
}

// The content follows the finger from where it pressed, so the drag threshold is not lost.
void ScrollView::OnDrag(const PointerEvent& e) {
  RectTransform* c = content.Get();
  if (!c) return;
  const float s = Scale();
  // Measured from the press rather than added up per event: a finger that overshoots an end by 50
  // pixels has to come back those 50 before the content moves again.
  const Vec2 d = e.position - dragStartPointer_;
  if (horizontal) c->anchoredPosition.x = dragStartContent_.x + d.x / s;
  if (vertical) c->anchoredPosition.y = dragStartContent_.y - d.y / s;
  Clamp();
}

void ScrollView::OnScroll(const PointerEvent& e) {
  // MoveBy takes screen pixels and divides by the scale, so the step is multiplied by it first and
  // comes out as scrollSensitivity canvas units.
  const float step = scrollSensitivity * Scale();
  // A view that scrolls only sideways also accepts the vertical wheel, used when the event has no
  // horizontal part.
  if (vertical)
    MoveBy({horizontal ? -e.scroll.x * step : 0.0f, e.scroll.y * step});
  else if (horizontal)
    MoveBy({-(e.scroll.x != 0.0f ? e.scroll.x : e.scroll.y) * step, 0.0f});
}

void ScrollView::MoveBy(Vec2 d) {
  RectTransform* c = content.Get();
  if (!c) return;
  const float s = Scale();
  if (horizontal) c->anchoredPosition.x += d.x / s;
  if (vertical) c->anchoredPosition.y -= d.y / s;
  velocity_ = {};  // a wheel step or a jump ends any glide
  Clamp();
}

void ScrollView::LateUpdate() {
  RectTransform* c = content.Get();
  const float dt = GetEngine().DeltaTime();
  // A zero time step would divide by zero in the speed sample below; the content is still held in
  // place.
  if (!c || dt <= 0.0f) {
    Clamp();
    return;
  }
  if (dragging_) {
    // Smoothed so the speed at release is the finger's recent speed, not one frame's jitter.
    const Vec2 now = (c->anchoredPosition - previousContent_) / dt;
    // At 60 frames per second each sample weighs about 0.17; from a frame of 0.1 s upwards the
    // newest sample replaces the old speed entirely.
    velocity_ = Vec2::Lerp(velocity_, now, std::min(1.0f, dt * 10.0f));
    previousContent_ = c->anchoredPosition;
    Clamp();
    return;
  }
  if (!inertia) velocity_ = {};
  // Below one canvas unit per second the glide ends, since the decay alone would only approach
  // zero.
  if (velocity_.SqrLength() > 1.0f) {
    if (horizontal) c->anchoredPosition.x += velocity_.x * dt;
    if (vertical) c->anchoredPosition.y += velocity_.y * dt;
    // Raising the rate to the elapsed time makes the slowdown independent of frame rate: two steps
    // of 0.5 s multiply to the same 0.135 as one of 1 s.
    const float k = std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    velocity_ = velocity_ * k;
  } else {
    velocity_ = {};
  }
  // Hitting an end stops the glide along that axis.
  const Vec2 pushed = ClampBy();
  if (pushed.x != 0.0f) velocity_.x = 0.0f;
  if (pushed.y != 0.0f) velocity_.y = 0.0f;
}

void ScrollView::Clamp() { ClampBy(); }

Vec2 ScrollView::ClampBy() {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return {};
  // A list refilled this frame must have its final size before it is held in place.
  if (auto* layout = c->GetComponent<LayoutGroup>(); layout && layout->IsActiveAndEnabled()) layout->Rebuild();
  const Rect C = c->ScreenRect(), V = v->ScreenRect();
  const float s = Scale();
  float dx = 0.0f, dy = 0.0f;
  // Content no wider than the view is aligned left, whichever way it strayed. For wider content,
  // at x -250 and 300 wide in a view from 0 to 100, the right end lies at 50, so dx is 50.
  if (C.w <= V.w || C.x > V.x)
    dx = V.x - C.x;
  else if (C.x + C.w < V.x + V.w)
    dx = (V.x + V.w) - (C.x + C.w);
  if (C.h <= V.h || C.y > V.y)
    dy = V.y - C.y;
  else if (C.y + C.h < V.y + V.h)
    dy = (V.y + V.h) - (C.y + C.h);
  // Only the axes that scroll are pinned; the other keeps the layout it was given.
  Vec2 moved;
  // The assignment inside stores the correction in `moved`, which LateUpdate uses to see which
  // axes hit an end.
  if (horizontal && dx != 0.0f) c->anchoredPosition.x += moved.x = dx / s;
  if (vertical && dy != 0.0f) c->anchoredPosition.y -= moved.y = dy / s;
  return moved;
}

Vec2 ScrollView::NormalizedPosition() const {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return {0.0f, 1.0f};
  const Rect C = c->ScreenRect(), V = v->ScreenRect();
  // These are the scrollable distances. With content 500 high at y -75 in a view 200 high at y 0,
  // ry is 300 and the result 1 - 75 / 300 = 0.75. An axis with nothing to scroll reports its
  // start: 0 for x, 1 for y.
  const float rx = C.w - V.w, ry = C.h - V.h;
  return {rx > 0 ? std::clamp((V.x - C.x) / rx, 0.0f, 1.0f) : 0.0f, ry > 0 ? std::clamp(1.0f - (V.y - C.y) / ry, 0.0f, 1.0f) : 1.0f};
}

void ScrollView::SetNormalizedPosition(Vec2 p) {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return;
  const Rect C = c->ScreenRect(), V = v->ScreenRect();
  const float rx = std::max(0.0f, C.w - V.w), ry = std::max(0.0f, C.h - V.h);
  // The inverse of NormalizedPosition: 0.75 with a range of 300 wants the content's top 75 pixels
  // above the view's. MoveBy then ignores an axis that does not scroll.
  const float wantX = V.x - std::clamp(p.x, 0.0f, 1.0f) * rx;
  const float wantY = V.y - (1.0f - std::clamp(p.y, 0.0f, 1.0f)) * ry;
  MoveBy({wantX - C.x, wantY - C.y});
}

}  // namespace engine
