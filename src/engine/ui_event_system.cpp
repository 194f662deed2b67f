/*
 * Turns the pointer state into press, drag, click, scroll and focus calls on controls, once per
 * Update. Raycast gives the graphic under the pointer, and the lookups climb from its node to a
 * component that wants the event. Press and drag targets are chosen on button down and held in
 * press_ and drag_, so a control keeps receiving its drag after the pointer has left it. Wheel
 * targets are looked up afresh. Focus changes pass through SetFocus, which pairs OnBlur with
 * OnFocus.
 */
#include "engine/ui_event_system.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"

namespace engine {
namespace {

bool Interactable(const Node* node) {
  for (const Node* n = node; n; n = n->Parent())
    if (auto* g = n->GetComponent<CanvasGroup>(); g && g->IsEnabled() && !g->interactable) return false;
  return true;
}

// The first active component that satisfies pred settles the search: if a CanvasGroup at or above
// its node is not interactable the result is null, and the climb does not go on to a parent that
// could take the event.
template <class Pred>
Component* FindUp(Graphic* hit, Pred pred) {
  if (!hit) return nullptr;
  for (Node* n = hit->GetNode(); n; n = n->Parent()) {
    for (Component* c : n->Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      if (pred(c)) return Interactable(n) ? c : nullptr;
    }
  }
  return nullptr;
}

Component* PressHandler(Graphic* hit) {
  return FindUp(hit, [](Component* c) {
    auto* h = dynamic_cast<PointerHandler*>(c);
    return h && h->HandlesPress();
  });
}

Component* DragHandler(Graphic* hit) {
  return FindUp(hit, [](Component* c) {
    auto* h = dynamic_cast<PointerHandler*>(c);
    return h && h->HandlesDrag();
  });
}

Component* ScrollHandler(Graphic* hit) {
  return FindUp(hit, [](Component* c) {
    auto* h = dynamic_cast<PointerHandler*>(c);
    return h && h->HandlesScroll();
  });
}

Component* Focusable(Graphic* hit) {
  return FindUp(hit, [](Component* c) { return dynamic_cast<FocusHandler*>(c) != nullptr; });
}

PointerHandler* AsHandler(const Ref<Component>& c) { return c ? dynamic_cast<PointerHandler*>(c.Get()) : nullptr; }

}  // namespace

UIEventSystem& UIEventSystem::For(Engine& engine) {
  if (auto* existing = engine.FindComponent<UIEventSystem>(true)) return *existing;
  Node* node = engine.CreateNode("UIEventSystem");
  node->SetPersistent(true);
  return *node->AddComponent<UIEventSystem>();
}

void UIEventSystem::Awake() {
  Engine& engine = GetEngine();
  engine.GetInput().SetPointerOverUIHook([&engine](Vec2 p) { return Raycast(engine, p) != nullptr; });
}

void UIEventSystem::OnDestroy() {
  // A field being edited gets its OnBlur here, which stops text input and raises onEndEdit.
  SetFocus(nullptr);
  GetEngine().GetInput().SetPointerOverUIHook(nullptr);
}

void UIEventSystem::SetFocus(Component* component) {
  if (component && !dynamic_cast<FocusHandler*>(component)) component = nullptr;
  if (focused_.Get() == component) return;
  Component* old = focused_.Get();
  focused_ = component;
  // Blur comes before focus: InputField stops SDL text input in one and starts it in the other, so
  // the reverse order would leave the new field without typing.
  if (old)
    if (auto* f = dynamic_cast<FocusHandler*>(old)) f->OnBlur();
  if (component) dynamic_cast<FocusHandler*>(component)->OnFocus();
}

void UIEventSystem::Update() {
  Engine& engine = GetEngine();
  Input& in = engine.GetInput();
  const Vec2 pos = in.MousePosition();
  PointerEvent ev{pos, pos - lastPosition_, pressPosition_, in.MouseWheel()};

  if (in.GetMouseButtonDown(mouse::kLeft)) {
    pressPosition_ = pos;
    ev.pressPosition = pos;
    ev.delta = {};
    Graphic* hit = Raycast(engine, pos);
    // A press anywhere else takes the keyboard focus away, as on a phone.
    SetFocus(Focusable(hit));
    press_ = PressHandler(hit);
    drag_ = DragHandler(hit);
    dragging_ = false;
    eligibleForClick_ = true;
    if (auto* h = AsHandler(press_)) h->OnPointerDown(ev);
  }

  if (in.GetMouseButton(mouse::kLeft)) {
    // A move of (6, 8) pixels is exactly 10 long and starts the drag; (6, 7) is about 9.2 and
    // stays a press.
    if (!dragging_ && drag_ && Vec2::Distance(pos, pressPosition_) >= kDragThreshold) {
      dragging_ = true;
      if (auto* h = AsHandler(drag_)) h->OnBeginDrag(ev);
      // Dragging a list that holds buttons must not press the button it started on.
      if (press_ && press_ != drag_) {
        if (auto* h = AsHandler(press_)) h->OnPointerUp(ev);
        press_.Reset();
        eligibleForClick_ = false;
      }
    }
    if (dragging_ && (ev.delta.x != 0.0f || ev.delta.y != 0.0f))
      if (auto* h = AsHandler(drag_)) h->OnDrag(ev);
  }

  if (in.GetMouseButtonUp(mouse::kLeft)) {
    if (auto* h = AsHandler(press_)) {
      h->OnPointerUp(ev);
      // The press target is looked up again under the release point, so sliding off a button
      // before letting go cancels its click.
      if (eligibleForClick_ && PressHandler(Raycast(engine, pos)) == press_.Get())
        if (auto* still = AsHandler(press_)) still->OnPointerClick(ev);
    }
    if (dragging_)
      if (auto* h = AsHandler(drag_)) h->OnEndDrag(ev);
    press_.Reset();
    drag_.Reset();
    dragging_ = false;
    eligibleForClick_ = false;
  }

  if (ev.scroll.x != 0.0f || ev.scroll.y != 0.0f)
    if (auto* c = ScrollHandler(Raycast(engine, pos)))
      if (auto* h = dynamic_cast<PointerHandler*>(c)) h->OnScroll(ev);

  lastPosition_ = pos;
}

}  // namespace engine
