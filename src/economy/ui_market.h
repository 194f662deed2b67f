// UIMarket: the market panel, every item on offer with its price, opened from a menu button
// with a market category; MarketButton: one item in it.
#pragma once

#include <memory>
#include <vector>

#include "app/menu_data.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "records/item_data.h"

namespace engine {
class Node;
class Text;
class UIImage;
}  // namespace engine
namespace ui {
class ScrollList;
class Tabs;
}  // namespace ui
class UIMarket;
class PriceSignal;

class MarketButton : public engine::Component {
 public:
  UIMarket* market = nullptr;
  int id = 0;
  std::shared_ptr<ItemData> item;
  engine::Ref<engine::UIImage> image;
  engine::Ref<PriceSignal> price;
  engine::Ref<engine::Node> owned;

  void Init(UIMarket* owner, int index, const std::shared_ptr<ItemData>& itemData);
  // Price badge or owned mark.
  void Refresh();
  // The item's picture into `image`, once.
  void LoadPicture();
  bool HasPicture() const { return hasPicture_; }
  void Clicked();
  void OnConfirm(bool bought);

 private:
  bool hasPicture_ = false;
};

class UIMarket : public engine::Component {
 public:
  // What the tabs show: everything, garments, props, backgrounds.
  enum class Shelf { ALL = 0, CLOTHES = 1, OBJECTS = 2, BACKGROUNDS = 3 };

  engine::Ref<engine::Node> panel;
  MenuData::MenuCategories category = MenuData::MenuCategories::MAIN;
  engine::Ref<ui::ScrollList> container;
  engine::Ref<ui::Tabs> tabs;

  void OnOpenMarket(MenuData::MenuCategories c);
  void SetActive(bool isOn);
  void Close() { SetActive(false); }
  bool IsOpen() const;
  void ShowShelf(Shelf shelf);
  Shelf Showing() const { return shelf_; }
  // The items on offer: those of active catalogues, and owned ones of the others.
  std::vector<std::shared_ptr<ItemData>> Offer() const;
  const std::vector<engine::Ref<MarketButton>>& Buttons() const { return buttons_; }
  // Builds the entries when the catalogue has changed since they were built; otherwise only
  // refreshes prices and owned marks, so opening again costs almost nothing.
  void Rebuild();
  // Pictures come lazily: the first frame after building draws those of every cell in sight,
  // each later frame this many more (cells scrolled into sight first), so the first opening
  // decodes only what shows and the rest is ready within about a second.
  static constexpr int kPicturesPerFrame = 2;

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnCatalogueChanged() { dirty_ = true; }
  void ApplyShelf();

  std::vector<engine::Ref<MarketButton>> buttons_;
  Shelf shelf_ = Shelf::ALL;
  bool dirty_ = true;
  size_t picturesPending_ = 0;
  bool firstFrame_ = false;
};

// The panel, closed, on the overlays' canvas.
UIMarket* BuildMarket(engine::Node& overlays);
