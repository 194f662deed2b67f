// UICustomizer: the editor's dressing screen: a preview avatar, the tabs of garment kinds and
// colours, the garment list of the open tab and the colour button. CustomizerButton: one
// garment of that list, bought through the purchase dialog when the child does not own it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/events.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/handle.h"
#include "records/customization_data.h"
#include "records/item_data.h"

namespace engine {
class Button;
class Node;
class UIImage;
}  // namespace engine
class AvatarCustomizer;
class CataloguesData;
class Colorizer;
class Customizer;

class UICustomizer : public engine::Component {
 public:
  // What each tab shows: a garment kind, or a colour picker over a colour-only palette.
  struct Tab {
    const char* kind;     // garment kind; null for a colour tab
    const char* palette;  // colour tabs: the palette
  };
  static constexpr int kTabs = 9;
  static const Tab kTabList[kTabs];

  // The preview's dresser. The preview avatar carries the id of the avatar being dressed, so
  // every OnCustomize and OnColorize it is sent dresses that avatar too.
  engine::Ref<AvatarCustomizer> avatar;
  // Gives the preview the sex and the id of the stage's current avatar on a fresh record and
  // builds its body again; set by the editor, which owns the stage.
  std::function<void()> preparePreview;
  // The selected tab is shown by the layout.
  std::function<void(int tab)> onTabOpened;
  // Told when the screen shows or hides (the preview is filmed only while it shows).
  std::function<void(bool shown)> onShown;

  engine::NodeBuilder button;  // template of a node carrying a CustomizerButton
  engine::Ref<engine::Node> container;
  std::string lastClothPart;
  engine::Ref<engine::Node> panel;
  engine::Ref<Colorizer> colorizer;
  engine::Ref<engine::Button> colorizerButton;
  engine::Ref<engine::Node> nextButton;
  engine::Ref<engine::Node> prevButton;
  engine::Ref<engine::Node> mainMenu;  // the tab bar that slides
  std::string palleteName;
  Events::CustomizationList allSelectedItems;
  bool paletteColorOpened = false;
  float from_to_x = 0.0f;
  float from_to_y = 0.0f;
  bool isScrolled = false;

  // The app state's lists when left null.
  CataloguesData* cataloguesData = nullptr;
  Customizer* customizer = nullptr;

  void SetActive(bool isOn);
  bool IsOpen() const;
  void Open(int id);
  void Load(const std::string& partName);
  void Clicked(const ItemData& itemData);
  void PaletteColorCuttonClicked();
  void SwitchScroll();
  void Close();
  void Ready();
  void SetColorizerButton(bool isOn);

  // The record id of the preview (and so of the avatar being dressed); -1 without a preview.
  int PreviewId() const;
  sexs PreviewSex() const;
  Customizer* Items() const;

 protected:
  void Start() override;
};

class CustomizerButton : public engine::Component {
 public:
  std::shared_ptr<ItemData> itemData;
  engine::Ref<UICustomizer> customizer;
  engine::Ref<engine::UIImage> image;
  engine::Ref<engine::UIImage> background;
  engine::Ref<engine::Node> priceSignal;
  engine::Ref<engine::UIImage> palleteThumb;
  bool hasItem = false;
  Events::CustomizationList allSelectedItems;
  float color_r = 1.0f, color_g = 1.0f, color_b = 1.0f, color_a = 1.0f;
  float alphaValue = 0.7f;

  void Init(UICustomizer* owner, const std::shared_ptr<ItemData>& garment);
  void Clicked();
  void OnConfirm(bool buyIt);
  void OnCustomizeButton(int id);
  // Shows the garment as the child's: the highlight on, the price gone.
  void ItemActive();

 protected:
  // A Button on the same node reports its taps here.
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetBackgroundAlpha(float alpha);
  bool subscribed_ = false;
};
