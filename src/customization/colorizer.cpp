/*
 * Fills the picker with one swatch per palette colour and turns a tapped swatch into an OnColorize
 * event. Init has to come first, since it stores the items that Clicked sends along with the
 * avatar id and colour index.
 */
#include "customization/colorizer.h"

#include "app/data.h"
#include "app/quillo_utils.h"
#include "customization/colorize_button.h"
#include "engine/node.h"
#include "platform/log.h"

void Colorizer::Init(Events::CustomizationList items, const std::string& palleteName) {
  platform::Log::Info("Colorizer: " + palleteName);
  allSelectedItems = std::move(items);
  ColorsManager* colors = colorsManager;
  if (!colors)
    if (Data* data = Data::Instance()) colors = data->colorsManager;
  palleteData = colors ? colors->GetPallete(palleteName) : nullptr;
  if (container) QuilloUtils::RemoveAllChildsIn(container.Get());
  if (panel) panel->SetActive(true);
  // By now the old swatches are removed and the panel is open, so an unknown palette leaves an
  // empty picker, not the previous colours.
  if (!palleteData || !container || !button) return;
  for (size_t i = 0; i < palleteData->colors.size(); ++i) {
    engine::Node* swatch = GetEngine().Instantiate(button, container.Get());
    if (!swatch) continue;
    swatch->SetParent(container.Get(), false);
    swatch->SetLocalScale({1.0f, 1.0f});
    if (auto* b = swatch->GetComponentInChildren<ColorizeButton>(true))
      b->Init(this, static_cast<int>(i), palleteData->colors[i]);
  }
}

void Colorizer::Clicked(int id) {
  if (!customizedAvatarId) {
    platform::Log::Warning("Colorizer: no avatar being customized; colour not applied");
    return;
  }
  Events::OnColorize.Invoke(customizedAvatarId(), allSelectedItems, id);
}

void Colorizer::Hide() {
  if (panel) panel->SetActive(false);
}
