/*
 * Fills a scrolling grid with the items on offer and sends a click on one the user lacks to the
 * purchase dialog. Opening runs Rebuild, which makes new cells only while dirty_ is set and
 * otherwise just refreshes their badges; changing shelf merely hides or shows cells already built.
 * Pictures are loaded apart from the cells, by LateUpdate, until picturesPending_ reaches zero. A
 * catalogue change only sets dirty_, so an open market keeps its cells until it is opened again.
 */
#include "economy/ui_market.h"

#include <algorithm>

#include "app/data.h"
#include "app/events.h"
#include "economy/catalogues_data.h"
#include "economy/inventory.h"
#include "economy/ui_buy_items.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_scroll_view.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "records/so_data.h"
#include "ui/kit.h"

namespace {

bool OnShelf(const ItemData& item, UIMarket::Shelf shelf) {
  switch (shelf) {
    case UIMarket::Shelf::CLOTHES: return item.type == ItemData::types::CLOTH;
    case UIMarket::Shelf::OBJECTS: return item.type == ItemData::types::OBJECT;
    case UIMarket::Shelf::BACKGROUNDS: return item.type == ItemData::types::BACKGROUND;
    default: return true;
  }
}

// False while the data or the inventory is missing, so items then show a price rather than the
// owned mark.
bool Owned(const ItemData& item) {
  Data* data = Data::Instance();
  return data && data->inventory && data->inventory->CanUse(item);
}

engine::Rect ScreenRectOf(const engine::Node* node) {
  const auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
  return rect ? rect->ScreenRect() : engine::Rect{};
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: with a.x = 0,
// a.w = 100 and b.x = 100, the test 100 < 100 fails.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

void MarketButton::Init(UIMarket* owner, int index, const std::shared_ptr<ItemData>& itemData) {
  market = owner;
  id = index;
  item = itemData;
  // Cleared so that LoadPicture works again for the new item, even if this cell has shown another
  // one.
  hasPicture_ = false;
  // The picture comes when the cell is first in sight (or in a spare moment before).
  if (image) {
    image->sprite = nullptr;
    image->color = engine::Color{1, 1, 1, 0};
  }
  Refresh();
}

void MarketButton::LoadPicture() {
  if (hasPicture_) return;
  // Set before the checks, so a cell with no image, no item or a missing picture counts as done
  // too. LateUpdate lowers its count after each call and would otherwise try such a cell again
  // every frame.
  hasPicture_ = true;
  if (!image || !item) return;
  // Rasterized at the size of its cell (the palettes' cells share them when as wide).
  const int width = SOData::PreviewWidth(ScreenRectOf(image->GetNode()).w);
  image->sprite = UIBuyItems::Picture(*item, width);
  image->color = image->sprite ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0};
}

// Ownership is asked anew on each call, and badge and mark are always switched to opposite states.
void MarketButton::Refresh() {
  const bool has = item && Owned(*item);
  if (price) {
    price->GetNode()->SetActive(!has);
    if (item) price->Init(*item);
  }
  if (owned) owned->SetActive(has);
}

void MarketButton::Clicked() {
  if (!item) return;
  // Asked again here because the item may have become the user's since the last Refresh.
  if (Owned(*item)) {
    Events::OnUiSfx.Invoke(UiSfxType::CLICK);
    return;
  }
  UIBuyItems* dialog = UIBuyItems::Instance();
  if (!dialog) return;
  // The dialog keeps the callback while it is open; the Ref lets it do nothing if this cell is
  // destroyed in the meantime.
  engine::Ref<MarketButton> self(this);
  dialog->Open([self](bool bought) {
    if (self) self->OnConfirm(bought);
  }, item);
}

// Updates this cell alone; the others are refreshed when the market is next opened.
void MarketButton::OnConfirm(bool bought) {
  if (bought) Refresh();
}

void UIMarket::LateUpdate() {
  if (!IsOpen() || picturesPending_ == 0 || !container) return;
  engine::ScrollView* view = container->scrollView.Get();
  const engine::Rect sight = ScreenRectOf(view ? (view->viewport ? view->viewport->GetNode() : view->GetNode()) : nullptr);
  // The first frame after building shows every cell in sight whole; afterwards a few pictures a
  // frame, those scrolled into sight first, so no frame of a drag stalls on a row of them.
  int budget = firstFrame_ ? -1 : kPicturesPerFrame;
  const bool first = firstFrame_;
  firstFrame_ = false;
  // Two passes share the budget. With 2 to spend and one bare cell in sight, the first pass loads
  // that one and the second loads one elsewhere.
  for (const bool wantInSight : {true, false}) {
    for (const auto& b : buttons_) {
      if (budget == 0) return;
      if (!b || b->HasPicture()) continue;
      engine::Node* cell = b->GetNode();
      // Cells hidden by the current shelf count as out of sight, so their pictures wait for the
      // second pass.
      const bool inSight = cell->ActiveInHierarchy() && Overlap(sight, ScreenRectOf(cell));
      if (inSight != wantInSight) continue;
      b->LoadPicture();
      --picturesPending_;
      if (budget > 0) --budget;
    }
    // On the first frame the unlimited pass over the visible cells ends here, and the second pass
    // gets the normal allowance of 2.
    if (first) budget = kPicturesPerFrame;
  }
}

void UIMarket::Start() {
  // Closing skips Rebuild, so no cell is made before the first opening.
  SetActive(false);
  Events::OnOpenMarket.Add(this, &UIMarket::OnOpenMarket);
  Events::AllLoaded.Add(this, &UIMarket::OnCatalogueChanged);
}

void UIMarket::OnDestroy() {
  Events::OnOpenMarket.Remove(this, &UIMarket::OnOpenMarket);
  Events::AllLoaded.Remove(this, &UIMarket::OnCatalogueChanged);
}

void UIMarket::OnOpenMarket(MenuData::MenuCategories c) {
  category = c;
  // Must come before ShowShelf, which filters the cells that Rebuild makes. After a real rebuild
  // the filter runs twice, first with the previous shelf and then with the new one.
  SetActive(true);
  switch (c) {
    case MenuData::MenuCategories::AVATAR: ShowShelf(Shelf::CLOTHES); break;
    case MenuData::MenuCategories::SCENE: ShowShelf(Shelf::OBJECTS); break;
    default: ShowShelf(Shelf::ALL); break;
  }
}

void UIMarket::SetActive(bool isOn) {
  if (isOn) Rebuild();
  if (panel) panel->SetActive(isOn);
}

bool UIMarket::IsOpen() const { return panel && panel->ActiveSelf(); }

// Items come category by category and, within each, in the order of the lists below. Nothing
// removes duplicates, and the result is empty while the data is not there.
std::vector<std::shared_ptr<ItemData>> UIMarket::Offer() const {
  std::vector<std::shared_ptr<ItemData>> out;
  Data* data = Data::Instance();
  if (!data || !data->cataloguesData) return out;
  for (const Categories& c : data->cataloguesData->categories) {
    for (const auto* list : {&c.dress, &c.hair, &c.hat, &c.pants, &c.shoe, &c.glasses, &c.accesories, &c.objects,
                             &c.backgrounds}) {
      if (!*list) continue;
      for (const auto& item : **list)
        if (item && (item->isCatalogueActive || Owned(*item))) out.push_back(item);
    }
  }
  return out;
}

void UIMarket::Rebuild() {
  // Leaving before dirty_ is cleared keeps the rebuild due until there is a container.
  if (!container) return;
  if (!dirty_) {
    for (const auto& b : buttons_)
      if (b) b->Refresh();
    return;
  }
  dirty_ = false;
  buttons_.clear();
  engine::Ref<UIMarket> self(this);
  container->Fill(Offer(), [this](engine::Node* row, const std::shared_ptr<ItemData>& item, size_t i) {
    auto* button = row->GetComponent<MarketButton>();
    if (!button) return;
    button->Init(this, static_cast<int>(i), item);
    buttons_.emplace_back(button);
  });
  // Counted from the buttons, not from the offer, because a row without a MarketButton is skipped
  // above.
  picturesPending_ = buttons_.size();
  firstFrame_ = true;
  ApplyShelf();
}

void UIMarket::ShowShelf(Shelf shelf) {
  shelf_ = shelf;
  // A menu category can ask for a shelf other than the selected tab; when they already agree,
  // Select is not called.
  if (tabs && tabs->Selected() != static_cast<int>(shelf)) tabs->Select(static_cast<int>(shelf), false);
  ApplyShelf();
}

void UIMarket::ApplyShelf() {
  for (const auto& b : buttons_)
    if (b && b->item) b->GetNode()->SetActive(OnShelf(*b->item, shelf_));
  if (container) container->Relayout();
}

UIMarket* BuildMarket(engine::Node& overlays) {
  const ui::Theme& theme = ui::Kit::For(overlays.GetEngine()).GetTheme();
  // The market listens on a node that stays active; its panel is what opens and closes.
  engine::Node* holder = ui::Box(&overlays, "Market");
  auto* market = holder->AddComponent<UIMarket>();
  engine::Node* root = ui::Backdrop(holder, "Panel");
  market->panel = root;
  engine::Node* panel = ui::Panel(root, "Shelf", {0.5f, 0.5f}, {1160, 660});
  ui::Label(ui::Pinned(panel, "Title", {0.0f, 1.0f}, {360, 72}, {36, -18}), "Tienda", ui::TextRole::Title,
            engine::TextAnchor::MiddleLeft);
  ui::Tabs* tabs = ui::MakeTabs(ui::Pinned(panel, "Tabs", {1.0f, 1.0f}, {680, 72}, {-110, -22}), "Shelves");
  // The order must follow the values of Shelf, since the tab index is cast to it: "Objetos" is
  // index 2, which is OBJECTS.
  for (const char* name : {"Todo", "Ropa", "Objetos", "Fondos"}) tabs->Add(name);
  market->tabs = tabs;
  engine::Ref<UIMarket> ref(market);
  tabs->onChanged.AddListener([ref](int i) {
    if (ref) ref->ShowShelf(static_cast<UIMarket::Shelf>(i));
  });
  engine::Node* box = ui::Box(panel, "Items");
  box->GetComponent<engine::RectTransform>()->SetOffsets({28, 28}, {-28, -112});
  ui::ListSpec spec;
  spec.kind = engine::LayoutGroup::Kind::Grid;
  spec.cellSize = {150, 176};
  market->container = ui::MakeScrollList(box, "Grid", spec, [&theme](engine::Node* content) {
    engine::Node* cell = ui::Pinned(content, "Item", {0.5f, 0.5f}, {150, 176});
    ui::Flat(cell, {theme.field, 22});
    auto* button = cell->AddComponent<MarketButton>();
    engine::Node* pic = ui::Box(cell, "Picture");
    pic->GetComponent<engine::RectTransform>()->SetOffsets({12, 30}, {-12, -12});
    auto* image = pic->AddComponent<engine::UIImage>();
    image->preserveAspect = true;
    // The picture takes no clicks, leaving them to the Button on the cell.
    image->raycastTarget = false;
    button->image = image;
    button->price = MakePriceSignal(cell, 36.0f);
    button->price->GetNode()->GetComponent<engine::RectTransform>()->Pin({0.5f, 0.0f}, {96, 36}, {0, 4});
    engine::Node* owned = ui::Pinned(cell, "Owned", {1.0f, 0.0f}, {40, 40}, {-6, 6});
    ui::Icon(owned, "icons/ok")->raycastTarget = false;
    button->owned = owned;
    engine::Ref<MarketButton> b(button);
    cell->AddComponent<engine::Button>()->onClick.AddListener([b] {
      if (b) b->Clicked();
    });
    return cell;
  });
  ui::MakeButton(panel, "Close", ui::ButtonSpec().Icon("icons/close").Round().Toned(ui::Tone::Danger)
                                     .Sized({0, theme.smallButtonHeight}).At({1.0f, 1.0f}, {12, 12}))
      ->onClick.AddListener([ref] {
        if (ref) ref->Close();
      });
  root->SetActive(false);
  return market;
}
