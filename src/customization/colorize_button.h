// ColorizeButton: one colour swatch of the colour picker.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui_image.h"

class Colorizer;

class ColorizeButton : public engine::Component {
 public:
  engine::Ref<engine::UIImage> image;  // shows the colour; the first UIImage on the node if unset
  int id = 0;                          // colour index in the palette
  engine::Ref<Colorizer> panel;

  void Init(Colorizer* panel, int id, engine::Color color);
  void Clicked();

 protected:
  // A Button on the same node reports its taps here.
  void Awake() override;

 private:
  void HookButton();
  bool hooked_ = false;
};
