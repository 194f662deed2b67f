// Colorizer: the colour picker of the customizer screen; one swatch per colour of a palette.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/events.h"
#include "customization/colors_manager.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/handle.h"

class Colorizer : public engine::Component {
 public:
  engine::Ref<engine::Node> container;   // parent of the swatches
  engine::NodeBuilder button;            // swatch template: a node carrying a ColorizeButton
  engine::Ref<engine::Node> panel;       // the picker's panel
  std::shared_ptr<PaletteData> palleteData;
  Events::CustomizationList allSelectedItems;

  // Where palettes come from; the app state's manager when left null.
  ColorsManager* colorsManager = nullptr;
  // The record id of the avatar being customized (the interface manager's avatar). The
  // customizer screen sets it, since only it knows the avatar actor; without it a chosen colour
  // is logged and dropped rather than sent to an arbitrary avatar.
  std::function<int()> customizedAvatarId;

  void Init(Events::CustomizationList allSelectedItems, const std::string& palleteName);
  void Clicked(int id);
  void Hide();
};
