// UIBuyItems: the purchase dialog an item button opens for an item the user does not own yet;
// PriceSignal: the price badge of such a button.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/render_device.h"
#include "records/item_data.h"

namespace engine {
class Node;
class Text;
class UIImage;
}  // namespace engine

class UIBuyItems : public engine::Component {
 public:
  engine::Ref<engine::Node> panel;
  engine::Ref<engine::Text> priceField;
  engine::Ref<engine::UIImage> thumb;
  engine::Ref<engine::UIImage> palleteThumb;
  std::shared_ptr<ItemData> itemData;
  // Given by the button that opened the dialog; run once, with true, when the item is the
  // user's (bought now, or owned already). Never on a refusal or a close.
  std::function<void(bool)> OnConfirm;

  // The palette a garment takes ("notint" or empty: none); set by whoever knows the garments'
  // pieces (the wiring, from the customizer). Props and backgrounds take none.
  static inline std::function<std::string(const ItemData&)> paletteOf;

  void Open(std::function<void(bool)> onConfirm, const std::shared_ptr<ItemData>& item);
  void Ok();
  void SetOff();
  void NotMoneyDone(bool isOk);
  void UserChoseToWatchAd(bool enable);
  bool IsOpen() const;

  // Where the item's picture comes from: a path inside its pack, or a resource of the app.
  static std::string PicturePath(const ItemData& item);
  // The picture itself (from the pack store or the resources); null when missing.
  static engine::TexturePtr Picture(const ItemData& item);
  // The same, a drawn picture rasterized `width` pixels wide (its height follows): a preview
  // made for its cell instead of the full stage size. Pack pictures come as they are.
  static engine::TexturePtr Picture(const ItemData& item, int width);

  // The dialog of the scene being shown; null when there is none.
  static UIBuyItems* Instance() { return mInstance.Get(); }

 protected:
  void Awake() override;
  void Start() override { SetOff(); }

 private:
  static inline engine::Ref<UIBuyItems> mInstance;
};

class PriceSignal : public engine::Component {
 public:
  engine::Ref<engine::Text> priceField;
  void Init(const ItemData& itemData);
};

// The price badge (a tag with a coin and the price) at the top right of `parent`.
PriceSignal* MakePriceSignal(engine::Node* parent, float height = 40.0f);
// The dialog, closed, on the overlays' canvas.
UIBuyItems* BuildBuyItems(engine::Node& overlays);
