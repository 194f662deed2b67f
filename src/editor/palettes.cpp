/*
 * Fills the film maker's palettes with buttons and turns a click into events. Opening a palette
 * empties its container and calls its Rebuild, which makes one button per catalogue record and
 * hands it the record and its palette. A click on an item that is not owned goes through the
 * purchase dialog first; once allowed, the button passes its record to the palette's Clicked.
 * Props, backgrounds and characters then close the palette and announce the record through
 * AddSceneObject, while actions and expressions go to the edited avatar by id and leave the
 * palette open.
 */
#include "editor/palettes.h"

#include "app/data.h"
#include "app/events.h"
#include "app/quillo_utils.h"
#include "app/ui_manager.h"
#include "customization/avatar_button.h"
#include "economy/inventory.h"
#include "economy/items.h"
#include "economy/ui_buy_items.h"
#include "editor/avatar.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "engine/node.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "platform/log.h"
#include "platform/random.h"
#include "records/so_data.h"

namespace {

Items* AppItems() {
  Data* app = Data::Instance();
  return app ? app->items : nullptr;
}

// A configured stage wins over the registered scenario's. The result is null when neither exists,
// so callers have to check it.
SceneObjectsManager* StageOr(SceneObjectsManager* configured) {
  if (configured) return configured;
  Scenario* s = Scenario::Instance();
  return s ? s->sceneObejctsManager : nullptr;
}

void ShowBadge(PriceSignal* priceSignal, bool on) {
  if (priceSignal) priceSignal->GetNode()->SetActive(on);
}

// The shared look of an item button: its picture, and either the owned backdrop or the price.
// Returns false when the button must go (an item not owned of a switched-off catalogue).
bool ShowItem(engine::UIImage* image, engine::UIImage* background, PriceSignal* priceSignal, const engine::TexturePtr& icon,
              const ItemData* item, bool owned, engine::Color& color, float alpha) {
  // The backdrop's configured colour is read before anything changes and kept in the button, even
  // for an item not owned yet, so that OnConfirm can put it back after a purchase.
  if (background) color = background->color;
  if (image) image->sprite = icon;
  if (!owned) {
    if (background) background->GetNode()->SetActive(false);
    if (item && !item->isCatalogueActive) return false;
    ShowBadge(priceSignal, true);
    if (priceSignal && item) priceSignal->Init(*item);
    return true;
  }
  if (background) {
    background->color = color;
    background->GetNode()->SetActive(true);
  }
  ShowBadge(priceSignal, false);
  color.a = alpha;  // the backdrop shows it the next time it is activated
  return true;
}

// The width a button's picture is drawn at, to rasterize it no larger.
int DrawnWidth(const engine::UIImage* image) {
  // An image without a RectTransform, or no image at all, counts as width 0, and PreviewWidth
  // decides what that means.
  const auto* rect = image ? image->GetNode()->GetComponent<engine::RectTransform>() : nullptr;
  return SOData::PreviewWidth(rect ? rect->ScreenRect().w : 0.0f);
}

void ShowOwned(engine::UIImage* background, PriceSignal* priceSignal, engine::Color color) {
  ShowBadge(priceSignal, false);
  if (background) {
    background->color = color;
    background->GetNode()->SetActive(true);
  }
}

// Opens the purchase dialog for a button's item; the answer comes back to the button only if
// it still exists. False when the scene has no dialog (nothing can be bought then).
template <class ButtonT>
bool OfferToBuy(ButtonT* button, const std::shared_ptr<ItemData>& item) {
  UIBuyItems* dialog = UIBuyItems::Instance();
  if (!dialog || !item) return false;
  engine::Ref<ButtonT> self(button);
  dialog->Open(
      [self](bool buyIt) {
        if (self) self->OnConfirm(buyIt);
      },
      item);
  return true;
}

// A step from -2000 to 2000 scaled into -1 to 1, so -500 gives -0.25.
float RandomUnit() { return static_cast<float>(platform::Random::Range(-2000, 2000)) / 2000.0f; }

}  // namespace

// ------------------------------------------------------------------ shared

bool UIPalette::Owns(const ItemData* item) {
  if (!item) return true;
  Data* app = Data::Instance();
  if (app && app->inventory) return app->inventory->CanUse(*item);
  return item->price <= 0 && item->isCatalogueActive;
}

bool UIPalette::IsOpen() const { return panel && panel->ActiveSelf(); }

// Every showing rebuilds the buttons, even if the panel is already open, because ownership, prices
// and icons are read only when a button is initialised. Hiding returns before the container is
// emptied, so the old buttons stay until the next opening.
void UIPalette::SetActive(bool isOn) {
  if (!panel) return;
  panel->SetActive(isOn);
  if (!isOn) return;
  QuilloUtils::RemoveAllChildsIn(container);
  Rebuild();
}

// Returns null when the template or container is not configured or the template builds nothing;
// each Rebuild then skips that button.
engine::Node* UIPalette::NewButton() {
  if (!button || !container) return nullptr;
  engine::Node* node = button(GetEngine(), container);
  if (!node) return nullptr;
  // The template may already have attached the node to the container, so it is moved only when its
  // parent differs.
  if (node->Parent() != container) node->SetParent(container, false);
  node->SetLocalScale(engine::Vec2(1.0f, 1.0f));
  return node;
}

// ------------------------------------------------------------------ props

void UIObjects::Rebuild() {
  Items* items = AppItems();
  if (!items) return;
  // This list is a copy: appending the end sign to the catalogue's own stickers would add another
  // one at every opening.
  std::vector<std::shared_ptr<SOIconData>> list = items->stickers;
  if (items->finItem) list.push_back(items->finItem);  // the end sign always comes last
  for (const auto& record : list) {
    engine::Node* node = NewButton();
    if (auto* b = node ? node->GetComponent<ObjectButton>() : nullptr) b->Init(this, record);
  }
}

void UIObjects::Clicked(const std::shared_ptr<SOIconData>& data) {
  if (!data) return;
  // The palette's record is shared with its button and the catalogue, so each placement gets a
  // record of its own. Otherwise two copies of one prop would share a single position.
  auto record = std::make_shared<SOIconData>();
  record->itemName = data->itemName;
  record->id = data->id;
  record->size = data->size;
  record->itemData = data->itemData;
  record->SetIcon(Data::Packs());
  // Closing only hides the panel. The clicked button survives it, and so does the record it passed
  // in by reference.
  Close();
  // The offset keeps props picked one after another from landing exactly on top of each other;
  // each axis lies within one unit of the centre.
  const float x = RandomUnit();
  const float y = RandomUnit();
  record->pos = engine::Vec3(x, y, 0.0f);
  Events::AddSceneObject.Invoke(record);
  if (closeAllPanels) closeAllPanels();
}

void ObjectButton::Init(UIObjects* owner, const std::shared_ptr<SOIconData>& record) {
  panel = owner;
  data = record;
  if (!data) return;
  // Ownership is settled here once and cached in hasItem, which Clicked relies on. A record
  // without an itemData counts as owned.
  hasItem = UIPalette::Owns(data->itemData.get());
  const engine::TexturePtr icon = data->IconAt(Data::Packs(), DrawnWidth(image));
  if (!ShowItem(image, background, priceSignal, icon, data->itemData.get(), hasItem, color, alphaValue))
    GetNode()->Destroy();
}

// An owned prop is confirmed at once. Otherwise the dialog calls OnConfirm later with the user's
// answer, and without a dialog or an item the click is only logged.
void ObjectButton::Clicked() {
  Events::OnUiSfx.Invoke(UiSfxType::OK);
  if (hasItem) {
    OnConfirm(true);
    return;
  }
  if (!data || !OfferToBuy(this, data->itemData))
    platform::Log::Info("ObjectButton: " + (data ? data->itemName : std::string()) + " is not owned and cannot be bought here");
}

// Both the direct click and the purchase answer end here. A refusal changes nothing, while an
// acceptance sets hasItem, so further clicks on this button skip the dialog.
void ObjectButton::OnConfirm(bool buyIt) {
  if (!buyIt) return;
  hasItem = true;
  ShowOwned(background, priceSignal, color);
  if (panel) panel->Clicked(data);
}

// ------------------------------------------------------------------ backgrounds

void UIBackgrounds::Rebuild() {
  Items* items = AppItems();
  if (!items) return;
  const auto list = items->backgrounds;
  for (const auto& record : list) {
    engine::Node* node = NewButton();
    if (auto* b = node ? node->GetComponent<BGButton>() : nullptr) b->Init(this, record);
  }
}

// Unlike a prop, a background is sent as the palette's own record, not a copy. A null record still
// closes the panels but places nothing.
void UIBackgrounds::Clicked(const std::shared_ptr<SOBGData>& data) {
  Close();
  if (data) Events::AddSceneObject.Invoke(data);
  if (closeAllPanels) closeAllPanels();
}

void BGButton::Init(UIBackgrounds* owner, const std::shared_ptr<SOBGData>& record) {
  panel = owner;
  data = record;
  if (!data) return;
  hasItem = UIPalette::Owns(data->itemData.get());
  const engine::TexturePtr icon = data->IconAt(Data::Packs(), DrawnWidth(image));
  if (!ShowItem(image, background, priceSignal, icon, data->itemData.get(), hasItem, color, alphaValue))
    GetNode()->Destroy();
}

void BGButton::Clicked() {
  Events::OnUiSfx.Invoke(UiSfxType::OK);
  if (hasItem) {
    OnConfirm(true);
    return;
  }
  if (!data || !OfferToBuy(this, data->itemData))
    platform::Log::Info("BGButton: " + (data ? data->itemName : std::string()) + " is not owned and cannot be bought here");
}

void BGButton::OnConfirm(bool buyIt) {
  if (!buyIt) return;
  hasItem = true;
  ShowBadge(priceSignal, false);
  if (panel) panel->Clicked(data);  // a background reports before it shows its backdrop
  if (background) {
    background->color = color;
    background->GetNode()->SetActive(true);
  }
}

// ------------------------------------------------------------------ characters

bool UIAvatars::AvatarAlreadyExistsInScene(int id) const {
  SceneObjectsManager* s = StageOr(stage);
  if (!s) return false;
  for (const auto& record : s->GetAvatarsInScene())
    if (record && record->id == id) return true;
  return false;
}

void UIAvatars::Rebuild() {
  Items* items = AppItems();
  if (!items) return;
  const auto list = items->avatars;
  // The buttons' callbacks hold this handle instead of a raw pointer, so a click after the palette
  // is gone does nothing.
  engine::Ref<UIAvatars> self(this);
  for (size_t i = 0; i < list.size(); ++i) {
    engine::Node* node = NewButton();
    auto* b = node ? node->GetComponent<AvatarButton>() : nullptr;
    if (!b) continue;
    // The position in the avatar list is taken as the record id: the third preset is looked up on
    // the stage as id 2. The last argument is true while that id is not on the stage yet.
    b->Init(
        [self](const std::shared_ptr<SOData>& d) {
          if (self) self->Clicked(d);
        },
        list[i], !AvatarAlreadyExistsInScene(static_cast<int>(i)));
  }
}

void UIAvatars::Clicked(const std::shared_ptr<SOData>& data) {
  Close();
  if (data) Events::AddSceneObject.Invoke(data);
  if (closeAllPanels) closeAllPanels();
}

// ------------------------------------------------------------------ actions and expressions

int UIActions::EditedAvatarId() const {
  // The preview avatar comes first, but only if it carries a record; otherwise the avatar selected
  // on the stage is used.
  if (UIManager* ui = UIManager::Instance(); ui && ui->avatar && ui->avatar->data) return ui->avatar->data->id;
  SceneObjectsManager* s = StageOr(stage);
  SceneObject* picked = s ? s->selectedAvatar.Get() : nullptr;
  return picked && picked->data ? picked->data->id : -1;
}

// One class serves both palettes, with type choosing the list. The index passed to Init becomes
// the id of an expression but is ignored for an action.
void UIActions::Rebuild() {
  Items* items = AppItems();
  if (!items) return;
  if (type == types::EXPRESSIONS) {
    const auto list = items->expressions;
    for (size_t i = 0; i < list.size(); ++i) {
      engine::Node* node = NewButton();
      if (auto* b = node ? node->GetComponent<ActionButton>() : nullptr) b->Init(this, list[i], static_cast<int>(i));
    }
    return;
  }
  const auto list = items->actions;
  for (size_t i = 0; i < list.size(); ++i) {
    engine::Node* node = NewButton();
    if (auto* b = node ? node->GetComponent<ActionButton>() : nullptr) b->Init(this, list[i], static_cast<int>(i));
  }
}

void UIActions::Clicked(const std::shared_ptr<SOData>& data) {
  // With no avatar to edit the id is -1 and the pick is dropped before any event goes out.
  const int id = EditedAvatarId();
  if (id < 0 || !data) return;
  // The button keeps its record as the SOData base, so the cast tells an action from an
  // expression. An action with expressionID 4 sends OnAction first, then OnExpression with the
  // record whose id is 4; if none matches, the face stays unchanged.
  if (auto action = std::dynamic_pointer_cast<SOActionData>(data)) {
    Events::OnAction.Invoke(id, action);
    // An action that names no face of its own leaves the face as it is (idle shows face 0).
    if (action->expressionID == 0 && action->type != SOActionData::types::IDLE) return;
    Items* items = AppItems();
    if (!items) return;
    const auto expressions = items->expressions;
    for (const auto& e : expressions)
      if (e && e->id == action->expressionID) Events::OnExpression.Invoke(id, e);
    return;
  }
  if (auto expression = std::dynamic_pointer_cast<SOExpData>(data)) Events::OnExpression.Invoke(id, expression);
}

void ActionButton::Init(UIActions* owner, const std::shared_ptr<SOActionData>& action, int) {
  panel = owner;
  data = action;
  if (image && action) image->sprite = action->LoadIcon();
}

void ActionButton::Init(UIActions* owner, const std::shared_ptr<SOExpData>& expression, int id) {
  panel = owner;
  data = expression;
  if (!expression) return;
  // The list position is written into the shared record itself. UIActions::Clicked compares this
  // id with an action's expressionID, so the order of the expression list matters.
  expression->id = id;
  if (image) image->sprite = expression->LoadIcon();
}

void ActionButton::Clicked() {
  Events::OnUiSfx.Invoke(UiSfxType::OK);
  if (panel) panel->Clicked(data);
}
