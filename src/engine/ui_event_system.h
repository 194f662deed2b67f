// UIEventSystem: sends the pointer to the topmost control under it and keeps keyboard focus.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace engine {

class Graphic;

struct PointerEvent {
  Vec2 position;       // screen pixels
  Vec2 delta;          // movement since the last frame
  Vec2 pressPosition;  // where the press began
  Vec2 scroll;         // wheel amount (y > 0: away from the user)
};

// Controls implement the parts they care about. The handler for a hit is found by walking up
// from the graphic under the pointer to the first node with a component that handles the event.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool HandlesPress() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  virtual bool HandlesScroll() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  // Press and release on the same control, with no drag of another control in between.
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  virtual void OnScroll(const PointerEvent&) {}
};

// Something that takes typed text while it has the focus (the input field).
class FocusHandler {
 public:
  virtual ~FocusHandler() = default;
  virtual void OnFocus() {}
  virtual void OnBlur() {}
};

// One per engine, made on demand by the first canvas, on a persistent node named
// "UIEventSystem" so it outlives scene loads. It reads the engine's pointer (mouse or the
// first touch) once per frame, and installs the Input "pointer over a control" test.
class UIEventSystem : public Component {
 public:
  static constexpr float kDragThreshold = 10.0f;  // pixels before a press becomes a drag

  static UIEventSystem& For(Engine& engine);

  // The topmost raycast target under a screen point, across every canvas; nullptr if none.
  static Graphic* Raycast(Engine& engine, Vec2 screen);

  Component* Focused() const { return focused_.Get(); }
  // Gives the keyboard focus to a component that is a FocusHandler (nullptr: nobody).
  void SetFocus(Component* component);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Ref<Component> press_;
  Ref<Component> drag_;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  Vec2 pressPosition_;
  Vec2 lastPosition_;
  Ref<Component> focused_;
};

}  // namespace engine
