// ScrollView: a content rectangle dragged or wheeled inside a clipped viewport.
#pragma once

#include "engine/handle.h"
#include "engine/ui_canvas.h"
#include "engine/ui_event_system.h"

namespace engine {

// Layout: the ScrollView's node (or `viewport`) is the visible window; it gets a RectMask so
// the content is clipped to it, and needs a Graphic (a backdrop, may be transparent) so drags on
// empty space reach it. `content` is a child whose size is the whole list. The content is kept
// covering the viewport; content smaller than the viewport sits at its top-left.
class ScrollView : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: the ScrollView's own node
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 40.0f;  // canvas units per wheel step
  // After a flick the content glides on, slowing to this fraction of its speed per second.
  bool inertia = true;
  float decelerationRate = 0.135f;

  bool HandlesDrag() const override { return true; }
  bool HandlesScroll() const override { return true; }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent&) override { dragging_ = false; }
  void OnScroll(const PointerEvent& e) override;

  bool IsDragging() const { return dragging_; }
  Vec2 Velocity() const { return velocity_; }  // canvas units per second
  void StopMovement() { velocity_ = {}; }
  // 0..1 along each axis: x 0 shows the left end, y 1 shows the top (as scroll bars read).
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  // Moves the content back inside the limits (also done every frame).
  void Clamp();

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  RectTransform* View() const;
  float Scale() const;
  void MoveBy(Vec2 screenDelta);
  // How far Clamp moved the content, canvas units.
  Vec2 ClampBy();

  bool dragging_ = false;
  Vec2 dragStartContent_;
  Vec2 dragStartPointer_;
  Vec2 velocity_;
  Vec2 previousContent_;
};

}  // namespace engine
