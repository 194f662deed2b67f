/*
 * Makes a node a tappable swatch: Init paints its image and stores a colour index, which each tap
 * passes to the Colorizer.
 */
#include "customization/colorize_button.h"

#include "customization/colorizer.h"
#include "engine/node.h"
#include "engine/ui_button.h"

void ColorizeButton::Awake() { HookButton(); }

// The template may add the Button after this component, so Init tries again.
void ColorizeButton::HookButton() {
  if (hooked_) return;
  auto* b = GetComponent<engine::Button>();
  if (!b) return;
  // The listener holds a Ref instead of `this`, so a tap after this component is gone does
  // nothing.
  engine::Ref<ColorizeButton> self(this);
  b->onClick.AddListener([self] {
    if (self) self->Clicked();
  });
  hooked_ = true;
}

void ColorizeButton::Init(Colorizer* colorizer, int colorIndex, engine::Color color) {
  HookButton();
  panel = colorizer;
  id = colorIndex;
  if (!image) image = GetComponent<engine::UIImage>();
  if (image) image->color = color;
}

void ColorizeButton::Clicked() {
  if (panel) panel->Clicked(id);
}
