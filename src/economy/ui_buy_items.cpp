#include "economy/ui_buy_items.h"

#include "app/data.h"
#include "app/events.h"
#include "app/ui_manager.h"
#include "backend/asset_bundles_manager.h"
#include "backend/user_data.h"
#include "economy/admob_manager.h"
#include "economy/inventory.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "platform/log.h"
#include "records/so_data.h"
#include "ui/kit.h"

namespace {

// The palette strip's box across the picture box (strips of six to ten dots keep their
// proportions inside it), and its distance from the picture box's bottom edge.
constexpr engine::Vec2 kPaletteStrip{248, 28};
constexpr float kPaletteMargin = 14;

const char* SexWord(sexs sex) {
  switch (sex) {
    case sexs::GIRL: return "girl";
    case sexs::BOY: return "boy";
    default: return "bi";
  }
}

}  // namespace

void UIBuyItems::Awake() {
  mInstance = this;
  if (UIManager* manager = UIManager::Instance()) manager->uiBuyItems = this;
}

std::string UIBuyItems::PicturePath(const ItemData& item) {
  const bool pack = !item.bundleName.empty();
  const std::string packFolder = "assets/update_assets/" + item.bundleName;
  switch (item.type) {
    case ItemData::types::OBJECT:
      return pack ? packFolder + "/objects/" + item.partName + ".png" : "objects/" + item.partName;
    case ItemData::types::BACKGROUND:
      return pack ? packFolder + "/backgrounds/" + item.partName + ".png" : "Backgrounds/" + item.partName;
    default: {
      const std::string file = std::string(SexWord(item.sex)) + "_" + std::to_string(item.id);
      return pack ? packFolder + "/customization/" + item.partName + "/" + file + ".png"
                  : "customization/all/" + item.partName + "/" + file;
    }
  }
}

engine::TexturePtr UIBuyItems::Picture(const ItemData& item) { return Picture(item, 0); }

engine::TexturePtr UIBuyItems::Picture(const ItemData& item, int width) {
  const std::string path = PicturePath(item);
  // The same names as the stage's pictures, never one from outside the app's own.
  if (item.bundleName.empty()) return SOData::LoadPackaged(path, width);
  Data* data = Data::Instance();
  if (!data || !data->bundlesManager) return nullptr;
  return data->bundlesManager->LoadSprite(item.bundleName, path);
}

void UIBuyItems::Open(std::function<void(bool)> onConfirm, const std::shared_ptr<ItemData>& item) {
  OnConfirm = std::move(onConfirm);
  itemData = item;
  if (panel) panel->SetActive(true);
  if (!item) return;
  if (thumb) {
    // A missing picture leaves the thumb empty; the purchase still works.
    thumb->sprite = Picture(*item, SOData::PreviewWidth(thumb->GetRectTransform()->ScreenRect().w));
    thumb->color = thumb->sprite ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0};
  }
  if (priceField) priceField->text = std::to_string(item->price);
  if (palleteThumb) {
    const std::string palette =
        item->type == ItemData::types::CLOTH && paletteOf ? paletteOf(*item) : std::string();
    const bool show = !palette.empty() && palette != "notint";
    if (show) palleteThumb->SetSpritePath("palette_preview/ui_palette_" + palette);
    const bool shown = show && palleteThumb->sprite;
    palleteThumb->GetNode()->SetActive(shown);
    if (thumb) thumb->GetRectTransform()->SetOffsets({16, shown ? kPaletteMargin + kPaletteStrip.y + 8 : 16}, {-16, -16});
  }
}

bool UIBuyItems::IsOpen() const { return panel && panel->ActiveSelf(); }

void UIBuyItems::Ok() {
  // A tap that arrives after the dialog closed (a double tap) buys nothing.
  if (!IsOpen()) return;
  const std::shared_ptr<ItemData> item = itemData;
  // The callback is taken first: whatever it or the events do, it runs at most once.
  std::function<void(bool)> confirm = std::move(OnConfirm);
  OnConfirm = nullptr;
  SetOff();
  if (!item) return;
  Data* data = Data::Instance();
  // An item the user owns already is never paid for again (lists may show an owned item with
  // its price: garments repeat, packs add items again, buttons exist before the inventory).
  if (data && data->inventory && data->inventory->HasItem(*item)) {
    Events::OnUiSfx.Invoke(UiSfxType::OK);
    if (confirm) confirm(true);
    return;
  }
  const int coins = data && data->userData ? data->userData->userDataInDatabase.score : 0;
  if (coins < item->price) {
    Events::OnUiSfx.Invoke(UiSfxType::WRONG);
    AdmobManager* ads = data ? data->admobManager : nullptr;
    if (ads && ads->IsRewardAdLoaded()) {
      engine::Ref<UIBuyItems> self(this);
      Events::OnConfirmationSignal.Invoke("¡UPS! No te alcanzan las monedas\n¿Querés ganar " +
                                              std::to_string(ads->mirelotesReward) + " mirelotes por ver un anuncio?",
                                          [](bool yes) { Events::UserChoseToWatchAd.Invoke(yes); });
    } else {
      Events::OnSimplePopup.Invoke("¡UPS!", "No te alcanzan las monedas");
    }
    return;
  }
  Events::OnUiSfx.Invoke(UiSfxType::OK);
  Events::OnBuyitem.Invoke(item);
  if (confirm) confirm(true);
}

void UIBuyItems::SetOff() {
  if (panel) panel->SetActive(false);
}

void UIBuyItems::NotMoneyDone(bool) {
  // Nothing was bought: the opening button is left as it was.
  OnConfirm = nullptr;
  SetOff();
}

void UIBuyItems::UserChoseToWatchAd(bool enable) { Events::UserChoseToWatchAd.Invoke(enable); }

void PriceSignal::Init(const ItemData& itemData) {
  if (priceField) priceField->text = std::to_string(itemData.price);
}

PriceSignal* MakePriceSignal(engine::Node* parent, float height) {
  const ui::Theme& theme = ui::Kit::For(parent->GetEngine()).GetTheme();
  engine::Node* badge = ui::Pinned(parent, "PriceSignal", {1.0f, 1.0f}, {height * 2.4f, height}, {6, 6});
  ui::Flat(badge, {theme.accent, height / 2});
  engine::Node* coin = ui::Pinned(badge, "Coin", {0.0f, 0.5f}, {height * 0.8f, height * 0.8f}, {height * 0.15f, 0});
  ui::Icon(coin, "icons/coin");
  engine::Node* number = ui::Box(badge, "Price");
  number->GetComponent<engine::RectTransform>()->SetOffsets({height * 0.95f, 0}, {-height * 0.2f, 0});
  auto* signal = badge->AddComponent<PriceSignal>();
  signal->priceField = ui::Label(number, "0", ui::TextRole::Caption);
  signal->priceField->color = theme.accent.text;
  for (engine::Graphic* g : badge->GetComponentsInChildren<engine::Graphic>()) g->raycastTarget = false;
  return signal;
}

UIBuyItems* BuildBuyItems(engine::Node& overlays) {
  const ui::Theme& theme = ui::Kit::For(overlays.GetEngine()).GetTheme();
  // The dialog starts on a node that stays active (its start hides the panel, as it must at the
  // scene's start, not at the first opening).
  engine::Node* holder = ui::Box(&overlays, "BuyItems");
  auto* dialog = holder->AddComponent<UIBuyItems>();
  engine::Node* root = ui::Backdrop(holder, "Panel");
  dialog->panel = root;
  engine::Node* panel = ui::Panel(root, "Dialog", {0.5f, 0.5f}, {620, 560});
  ui::Label(ui::Pinned(panel, "Title", {0.5f, 1.0f}, {560, 70}, {0, -22}), "¿Lo querés?", ui::TextRole::Heading);
  engine::Node* slot = ui::Pinned(panel, "Slot", {0.5f, 1.0f}, {280, 250}, {0, -100});
  ui::Flat(slot, {theme.field, theme.cornerRadius});
  auto* thumb = ui::Box(slot, "Thumb")->AddComponent<engine::UIImage>();
  thumb->GetRectTransform()->SetOffsets({16, 16}, {-16, -16});
  thumb->preserveAspect = true;
  thumb->raycastTarget = false;
  dialog->thumb = thumb;
  // A garment's colours: the strip of dots along the bottom of the picture box, inside it (the
  // picture makes room for it when it shows).
  auto* palette = ui::Pinned(slot, "Palette", {0.5f, 0.0f}, kPaletteStrip, {0, kPaletteMargin})
                      ->AddComponent<engine::UIImage>();
  palette->preserveAspect = true;
  palette->raycastTarget = false;
  palette->GetNode()->SetActive(false);
  dialog->palleteThumb = palette;
  // Clear of the picture box above it and of the button below.
  engine::Node* price = ui::Pinned(panel, "Price", {0.5f, 0.0f}, {240, 72}, {0, 130});
  ui::Flat(price, {theme.accent, 36});
  ui::Icon(ui::Pinned(price, "Coin", {0.0f, 0.5f}, {56, 56}, {10, 0}), "icons/coin");
  engine::Node* number = ui::Box(price, "Number");
  number->GetComponent<engine::RectTransform>()->SetOffsets({72, 0}, {-16, 0});
  dialog->priceField = ui::Label(number, "0", ui::TextRole::Heading);
  dialog->priceField->color = theme.accent.text;
  engine::Ref<UIBuyItems> ref(dialog);
  ui::MakeButton(panel, "Buy", ui::ButtonSpec().Text("Comprar").Icon("icons/cart").Toned(ui::Tone::Confirm)
                                    .At({0.5f, 0.0f}, {0, theme.padding}))
      ->onClick.AddListener([ref] {
        if (ref) ref->Ok();
      });
  ui::MakeButton(panel, "Close", ui::ButtonSpec().Icon("icons/close").Round().Toned(ui::Tone::Danger)
                                     .Sized({0, theme.smallButtonHeight}).At({1.0f, 1.0f}, {12, 12}))
      ->onClick.AddListener([ref] {
        if (ref) ref->NotMoneyDone(false);
      });
  root->SetActive(false);
  return dialog;
}
