/*
 * Runs the dressing screen: a tab fills either a garment list or the colour picker, and a tapped
 * garment is announced through events that dress and tint the avatar with the preview's id. Load
 * makes one CustomizerButton per garment. A button settles ownership, through the purchase dialog
 * if needed, then announces its choice to the other buttons and calls back into
 * UICustomizer::Clicked. That call looks the pieces up under lastClothPart, so a garment tab must
 * have been loaded before it.
 */
#include "customization/ui_customizer.h"

#include "app/data.h"
#include "app/quillo_utils.h"
#include "customization/avatar_customizer.h"
#include "customization/colorizer.h"
#include "customization/customizer.h"
#include "economy/catalogues_data.h"
#include "economy/inventory.h"
#include "economy/ui_buy_items.h"
#include "engine/node.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "platform/log.h"

// The position in this table is the tab id that Open takes. Exactly one of the two names is set in
// each row, and Open branches on which.
const UICustomizer::Tab UICustomizer::kTabList[kTabs] = {
    {"hair", nullptr},  {"dress", nullptr}, {"shoe", nullptr},       {nullptr, "eyes"},   {"pants", nullptr},
    {"hat", nullptr},   {"accesories", nullptr}, {"glasses", nullptr}, {nullptr, "skinfull"},
};

namespace {

// The palette that tints a garment: the first of its pieces that takes one; "notint" when none
// does, "" for no pieces at all.
std::string PaletteOf(const Events::CustomizationList& pieces) {
  if (pieces.empty()) return "";
  for (const auto& piece : pieces)
    if (piece && piece->colorPallete != "notint") return piece->colorPallete;
  return "notint";
}

// Both "no pieces" and "notint" mean there is nothing to pick a colour from.
bool NamesAPalette(const std::string& palette) { return !palette.empty() && palette != "notint"; }

}  // namespace

// ------------------------------------------------------------------ UICustomizer

void UICustomizer::Start() {
  isScrolled = false;
  Close();
  if (prevButton) prevButton->SetActive(false);
  if (nextButton) nextButton->SetActive(true);
}

Customizer* UICustomizer::Items() const {
  if (customizer) return customizer;
  Data* data = Data::Instance();
  return data ? data->customizer : nullptr;
}

int UICustomizer::PreviewId() const { return avatar ? avatar->AvatarId() : -1; }

sexs UICustomizer::PreviewSex() const { return avatar ? avatar->data.sex : sexs::GIRL; }

bool UICustomizer::IsOpen() const { return panel && panel->ActiveSelf(); }

// The preview is prepared first because Open(0) lists garments by the preview's sex. Hiding runs
// Open(0) as well, so the colour picker closes and the screen is back on the hair tab.
void UICustomizer::SetActive(bool isOn) {
  if (isOn && preparePreview) preparePreview();
  if (colorizer) {
    // A colour chosen from now on goes to the avatar being dressed.
    engine::Ref<UICustomizer> self(this);
    colorizer->customizedAvatarId = [self] { return self ? self->PreviewId() : -1; };
  }
  if (panel) panel->SetActive(isOn);
  if (onShown) onShown(isOn);
  Open(0);
}

void UICustomizer::Open(int id) {
  SetColorizerButton(false);
  if (colorizer) colorizer->Hide();
  if (onTabOpened) onTabOpened(id);
  // An id outside the table has still closed the colour picker and been reported to the layout by
  // now.
  if (id < 0 || id >= kTabs) return;
  const Tab& tab = kTabList[id];
  if (tab.kind) {
    Load(tab.kind);
    return;
  }
  // A colour tab: one colour-only item per eye-colour layer of the preview, as the avatars'
  // colour lists are built; tinting a colour-only palette reaches every layer it names.
  if (container) QuilloUtils::RemoveAllChildsIn(container.Get());
  // With two eye-colour layers the picker gets two items, ids 0 and 1, both naming the tab's
  // palette.
  Events::CustomizationList items;
  const size_t layers = avatar ? avatar->eyes_color.size() : 0;
  for (size_t i = 0; i < layers; ++i) {
    auto item = std::make_shared<CustomizationData>();
    item->id = static_cast<int32_t>(i);
    item->colorPallete = tab.palette;
    item->sex = PreviewSex();
    items.push_back(std::move(item));
  }
  if (colorizer) colorizer->Init(std::move(items), tab.palette);
}

void UICustomizer::Load(const std::string& partName) {
  lastClothPart = partName;
  Data* data = Data::Instance();
  CataloguesData* catalogues = cataloguesData ? cataloguesData : data ? data->cataloguesData : nullptr;
  const CataloguesData::ItemList garments =
      catalogues ? catalogues->GetAllClothesOf(partName, PreviewSex()) : CataloguesData::ItemList{};
  if (container) QuilloUtils::RemoveAllChildsIn(container.Get());
  if (!container || !button) return;
  for (const auto& garment : garments) {
    if (!garment) continue;
    engine::Node* node = button(GetEngine(), container.Get());
    if (!node) continue;
    node->SetParent(container.Get(), false);
    node->SetLocalScale({1.0f, 1.0f});
    // Written before Init, which looks up the garment's pieces by this name. The record is shared
    // with the catalogue's list, not a copy.
    garment->partName = partName;
    if (auto* b = node->GetComponent<CustomizerButton>()) b->Init(this, garment);
  }
}

// The garment goes on before it is tinted: both events carry the same pieces, and the colour
// applies to what is already worn. The pieces are kept because the colour button later opens the
// picker on them.
void UICustomizer::Clicked(const ItemData& itemData) {
  Customizer* items = Items();
  allSelectedItems = items ? items->GetAllDataOf(lastClothPart, itemData.id, PreviewSex()) : Events::CustomizationList{};
  const int id = PreviewId();
  Events::OnCustomize.Invoke(id, allSelectedItems);
  palleteName = PaletteOf(allSelectedItems);
  SetColorizerButton(NamesAPalette(palleteName));
  // A newly chosen garment always starts with the first colour of its palette.
  Events::OnColorize.Invoke(id, allSelectedItems, 0);
}

void UICustomizer::SetColorizerButton(bool isOn) {
  paletteColorOpened = isOn;
  if (colorizerButton) colorizerButton->interactable = isOn;
}

// The flag says what the next press does, not what is showing. A garment with a palette sets it to
// true; the first press then opens the picker and leaves false, and the second hides it and leaves
// true.
void UICustomizer::PaletteColorCuttonClicked() {
  if (colorizer) {
    if (paletteColorOpened)
      colorizer->Init(allSelectedItems, palleteName);
    else
      colorizer->Hide();
  }
  paletteColorOpened = !paletteColorOpened;
}

void UICustomizer::SwitchScroll() {
  isScrolled = !isScrolled;
  if (prevButton) prevButton->SetActive(isScrolled);
  if (nextButton) nextButton->SetActive(!isScrolled);
  if (!mainMenu) return;
  if (auto* rt = mainMenu->GetComponent<engine::RectTransform>()) {
    // Both fields are horizontal positions: from_to_x is the resting place and from_to_y the
    // scrolled one.
    rt->anchoredPosition.x = isScrolled ? from_to_y : from_to_x;
  } else {
    engine::Vec3 p = mainMenu->LocalPosition();
    p.x = isScrolled ? from_to_y : from_to_x;
    mainMenu->SetLocalPosition(p);
  }
}

void UICustomizer::Close() {
  if (colorizer) colorizer->Hide();
  if (panel) panel->SetActive(false);
  if (onShown) onShown(false);
}

void UICustomizer::Ready() { Close(); }

// ------------------------------------------------------------------ CustomizerButton

void CustomizerButton::Awake() {
  auto* b = GetComponent<engine::Button>();
  if (!b) return;
  engine::Ref<CustomizerButton> self(this);
  b->onClick.AddListener([self] {
    if (self) self->Clicked();
  });
}

// A button whose garment was not for sale never subscribed, hence the flag.
void CustomizerButton::OnDestroy() {
  if (subscribed_) Events::OnCustomizeButton.Remove(this, &CustomizerButton::OnCustomizeButton);
  subscribed_ = false;
}

void CustomizerButton::Init(UICustomizer* owner, const std::shared_ptr<ItemData>& garment) {
  customizer = owner;
  itemData = garment;
  if (!itemData) return;
  if (background) {
    // The background's own colour is remembered so that ItemActive can paint it again after a
    // purchase.
    const engine::Color c = background->color;
    color_r = c.r, color_g = c.g, color_b = c.b, color_a = c.a;
  }
  Data* data = Data::Instance();
  // Without an inventory nothing is for sale: every garment is the child's. A free garment of a
  // catalogue on offer is too, as in the film maker's palettes and the market.
  hasItem = !(data && data->inventory) || data->inventory->CanUse(*itemData);
  if (hasItem) {
    ItemActive();
    // Set after ItemActive, so this first paint keeps the background's original alpha and later
    // ones use the dimmed value.
    color_a = alphaValue;
  } else {
    if (background) background->GetNode()->SetActive(false);
    // A garment that is neither owned nor in an active catalogue cannot be obtained, so its button
    // removes itself. The return comes before the subscription below.
    if (!itemData->isCatalogueActive) {
      GetNode()->Destroy();
      return;
    }
    if (priceSignal) {
      priceSignal->SetActive(true);
      if (auto* price = priceSignal->GetComponentInChildren<PriceSignal>(true)) price->Init(*itemData);
    }
  }

  Customizer* items = owner ? owner->Items() : nullptr;
  allSelectedItems = items ? items->GetAllDataOf(itemData->partName, itemData->id, itemData->sex)
                           : Events::CustomizationList{};
  const std::string palette = PaletteOf(allSelectedItems);
  if (palleteThumb) {
    if (NamesAPalette(palette)) palleteThumb->SetSpritePath("palette_preview/ui_palette_" + palette);
    // The thumbnail shows only when the palette's preview picture was actually found.
    palleteThumb->GetNode()->SetActive(NamesAPalette(palette) && palleteThumb->sprite);
  }

  const std::string path = UIBuyItems::PicturePath(*itemData);
  platform::Log::Info("CustomizerButton: " + path);
  if (image) {
    // A missing picture leaves the image empty; the garment can still be chosen.
    image->sprite = UIBuyItems::Picture(*itemData);
    image->color = image->sprite ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0};
  }
  // Init can run again on the same button; the flag prevents a second subscription.
  if (!subscribed_) {
    Events::OnCustomizeButton.Add(this, &CustomizerButton::OnCustomizeButton);
    subscribed_ = true;
  }
}

void CustomizerButton::ItemActive() {
  if (background) {
    background->GetNode()->SetActive(true);
    background->color = engine::Color{color_r, color_g, color_b, color_a};
  }
  if (priceSignal) priceSignal->SetActive(false);
}

void CustomizerButton::Clicked() {
  if (!itemData) return;
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  if (hasItem) {
    OnConfirm(true);
    return;
  }
  UIBuyItems* dialog = UIBuyItems::Instance();
  if (!dialog) {
    platform::Log::Warning("CustomizerButton: no purchase dialog; " + itemData->partName + " not bought");
    return;
  }
  // The answer comes through a callback, and the list may have been rebuilt by then; the reference
  // turns empty once this button is gone.
  engine::Ref<CustomizerButton> self(this);
  dialog->Open(
      [self](bool buyIt) {
        if (self) self->OnConfirm(buyIt);
      },
      itemData);
}

void CustomizerButton::OnConfirm(bool buyIt) {
  if (!buyIt || !itemData) return;
  hasItem = true;
  // Shown as owned before the choice is announced, so the announcement's highlight is the one
  // that stays: the chosen garment at full strength, the others dimmed.
  ItemActive();
  color_a = alphaValue;
  // Local copies, because listeners run in between: the garment stays alive and the screen is
  // checked again, without touching this button's members after the event.
  const std::shared_ptr<ItemData> garment = itemData;
  engine::Ref<UICustomizer> screen = customizer;
  Events::OnCustomizeButton.Invoke(garment->id);
  if (screen) screen->Clicked(*garment);
}

// Reaches every subscribed button, so one announcement both highlights the chosen garment and dims
// the rest.
void CustomizerButton::OnCustomizeButton(int id) {
  SetBackgroundAlpha(itemData && itemData->id == id ? 1.0f : alphaValue);
}

void CustomizerButton::SetBackgroundAlpha(float alpha) {
  if (background) background->color.a = alpha;
}
