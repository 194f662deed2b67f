// Button and Toggle (with ToggleGroup): tappable controls with pressed and disabled tints.
#pragma once

#include "engine/handle.h"
#include "engine/ui_canvas.h"
#include "engine/ui_event.h"
#include "engine/ui_event_system.h"

namespace engine {

// Tints targetGraphic (by default the first Graphic on its node) by state. A tap is a press
// and a release on the button without a drag of a scroll view in between.
class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool IsPressed() const { return pressed_; }
  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEvent&) override { pressed_ = true; ApplyTint(); }
  void OnPointerUp(const PointerEvent&) override { pressed_ = false; ApplyTint(); }

 protected:
  void Start() override;
  void LateUpdate() override { ApplyTint(); }
  void OnDisable() override;
  void ApplyTint();

 private:
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  UIEvent<> onClick;
  void OnPointerClick(const PointerEvent&) override;
};

class Toggle;

// Toggles that share a group: turning one on turns the others off. Without allowSwitchOff a
// tap on the toggle that is on leaves it on.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
};

// `graphic` (the check mark) shows while on.
class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;
  UIEvent<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on, bool notify = true);
  void OnPointerClick(const PointerEvent&) override;

 protected:
  void Start() override;

 private:
  bool isOn_ = false;
};

}  // namespace engine
