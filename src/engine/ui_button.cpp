/*
 * Keeps the tint of tappable controls in step with their state, and turns clicks into events or
 * toggle changes, with toggles in a group switching each other off.
 */
#include "engine/ui_button.h"

#include "engine/engine.h"
#include "engine/node.h"

namespace engine {

void Selectable::Start() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  ApplyTint();
}

void Selectable::OnDisable() {
  // Drops a press in progress, so the control does not come back tinted as pressed.
  pressed_ = false;
  ApplyTint();
}

void Selectable::ApplyTint() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  g->stateTint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerClick(const PointerEvent&) {
  if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : GetEngine().FindComponents<Toggle>(true))
    if (t->group.Get() == this && t->IsOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  for (Toggle* t : GetEngine().FindComponents<Toggle>(true))
    if (t->group.Get() == this) t->SetIsOn(false, notify);
}

void Toggle::Start() {
  Selectable::Start();
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::SetIsOn(bool on, bool notify) {
  // Also ends the recursion below: the others are switched off, which skips the group branch.
  // Their events fire before this toggle's own, and isOn_ is already set by then.
  if (on == isOn_) return;
  isOn_ = on;
  if (Graphic* g = graphic.Get()) g->SetEnabled(on);
  if (on)
    if (ToggleGroup* gr = group.Get())
      for (Toggle* t : gr->GetEngine().FindComponents<Toggle>(true))
        if (t != this && t->group.Get() == gr) t->SetIsOn(false, notify);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (!interactable || !IsActiveAndEnabled()) return;
  // SetIsOn has no such check, so code can still switch the group's last toggle off.
  if (isOn_ && group && !group->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

}  // namespace engine
