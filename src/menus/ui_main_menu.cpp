/*
 * Fills the film maker's bottom bar from one configured list at a time and reacts to its buttons.
 * A click goes from MenuButton::Clicked through the OnMenuButtoAction event to UIMainMenu, which
 * records the action and then opens or closes panels through its callbacks, or rebuilds the bar
 * with another list. Buttons point at their records instead of copying them, and both the
 * selection and the film panel's state are decided by comparing addresses. The configured lists
 * must therefore stay in place while buttons built from them exist.
 */
#include "menus/ui_main_menu.h"

#include "app/data.h"
#include "app/events.h"
#include "app/settings.h"
#include "app/quillo_utils.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_animation.h"
#include "engine/ui_layout_group.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "ui/kit.h"

namespace {

// Null until there is a Data with settings; callers then use a default Settings.
const Settings* Tuning() {
  Data* data = Data::Instance();
  return data ? data->settings : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- MenuButton

void MenuButton::Init(const MenuData::ButtonData& record) {
  // Only the address is kept, so the record must outlive the button; UIMainMenu::SetSelect finds
  // the button by this address.
  data = &record;
  if (engine::UIImage* icon = image.Get()) {
    icon->sprite = record.icon;
    if (!icon->sprite && !record.iconPath.empty()) icon->SetSpritePath(record.iconPath);
    icon->color = record.iconColor;
  }
  static const Settings defaults;
  const Settings& s = Tuning() ? *Tuning() : defaults;
  engine::Color colour = s.button_idle;
  switch (record.menuAction) {
    case MenuData::MenuActions::NONE: colour = s.button_close_bg_color; break;
    case MenuData::MenuActions::ADD: {
      colour = s.button_add_bg_color;
      // An empty stage asks for its first thing: the add button blinks.
      Scenario* stage = Scenario::Instance();
      if (stage && stage->sceneObejctsManager && stage->sceneObejctsManager->Count() == 0) {
        // An animation already on the node is reused, so a second Init adds no second component.
        auto* anim = GetNode()->GetComponent<engine::UIAnimation>();
        if (!anim) anim = GetNode()->AddComponent<engine::UIAnimation>();
        anim->Add("titila", {engine::UIAnimationClip::Property::Scale, {1, 1}, {1.12f, 1.12f}, 0.4f,
                             engine::Ease::InOutQuad, 0, true});
        anim->Play("titila");
      }
      break;
    }
    case MenuData::MenuActions::OK: colour = s.button_ok_bg_color; break;
    default: break;
  }
  if (engine::UIImage* bg = background.Get()) bg->color = colour;
}

void MenuButton::Clicked() {
  if (!data) return;
  // The close sound belongs to the click: the menu's NONE branch plays none, so CloseAll, which
  // calls that branch directly, stays silent.
  if (data->menuAction == MenuData::MenuActions::NONE) Events::OnUiSfx.Invoke(UiSfxType::CLOSE);
  Events::OnMenuButtoAction.Invoke(*data);
}

void MenuButton::SetSelect(bool isOn) {
  selected_ = isOn;
  if (!data) return;
  using A = MenuData::MenuActions;
  // These three keep the role colour Init gave them; only selected_ changes.
  if (data->menuAction == A::NONE || data->menuAction == A::ADD || data->menuAction == A::OK) return;
  static const Settings defaults;
  const Settings& s = Tuning() ? *Tuning() : defaults;
  if (engine::UIImage* bg = background.Get()) bg->color = isOn ? s.button_active : s.button_idle;
}

void MenuButton::SetCategory(MenuData::MenuCategories category) {
  // The configured lists stay as configured: the button keeps a record of its own.
  if (!data) return;
  category_ = *data;
  category_.category = category;
  // From here the button answers to its own copy's address, no longer to that of the configured
  // record.
  data = &category_;
}

// ---------------------------------------------------------------- UIMainMenu

MenuData* UIMainMenu::Lists() {
  Data* data = Data::Instance();
  return data ? data->menuData : nullptr;
}

void UIMainMenu::Start() {
  Events::OnMenuButtoAction.Add(this, &UIMainMenu::OnMenuButtoAction);
  subscribed_ = true;
  if (MenuData* lists = Lists()) Init(lists->main);
}

void UIMainMenu::OnDestroy() {
  if (subscribed_) Events::OnMenuButtoAction.Remove(this, &UIMainMenu::OnMenuButtoAction);
  subscribed_ = false;
}

void UIMainMenu::Init(const std::vector<MenuData::ButtonData>& list) {
  if (container) QuilloUtils::RemoveAllChildsIn(container);
  buttons.clear();
  MenuData* lists = Lists();
  // The list is recognised by address, not by content: a copy of closeMenu would not count as the
  // film list. showFilmPanel is called only on a change, so going from main to sceneMenu leaves it
  // alone.
  const bool film = lists && &list == &lists->closeMenu;
  if (film != filmShown_) {
    filmShown_ = film;
    if (showFilmPanel) showFilmPanel(film);
  }
  // The film panel was dealt with above, so it follows the list even when there is no bar to fill.
  if (!container || !button) return;
  for (const auto& record : list) {
    engine::Node* n = button(container);
    if (!n) continue;
    n->SetLocalScale({1, 1});
    if (auto* b = n->GetComponent<MenuButton>()) {
      b->Init(record);
      buttons.emplace_back(b);
    }
  }
}

void UIMainMenu::SetSelect(const MenuData::ButtonData* data) {
  for (const auto& ref : buttons)
    if (MenuButton* b = ref.Get()) b->SetSelect(b->data == data);
}

void UIMainMenu::ResetPanels() {
  if (resetPanels) resetPanels();
}

void UIMainMenu::CloseAll() {
  closeAll_ = MenuData::ButtonData{};
  if (filmShown_) {
    // A pick while the film panel is open (a prop tapped to move it between keyframes): the
    // panels close, the film panel and its close button stay.
    actualMenu = Actions::NONE;
    SetSelect(&closeAll_);
    ResetPanels();
    return;
  }
  // Called directly, not raised as an event, so only this menu reacts.
  OnMenuButtoAction(closeAll_);
}

void UIMainMenu::EditAvatar(Actions action) {
  MenuData* lists = Lists();
  if (!lists) return;
  // The list goes in first, so the button to be selected exists when the action runs. The loop
  // then hands over the list's own record, whose address the new button holds. An action that is
  // not in the list leaves the avatar menu up with nothing selected.
  Init(lists->avatarMenu);
  for (const auto& record : lists->avatarMenu)
    if (record.menuAction == action) {
      OnMenuButtoAction(record);
      return;
    }
}

// Acts only when the last action was OK or NONE; after CHARACTER, for instance, the open palette
// stays.
void UIMainMenu::ResetTimeout() {
  if (actualMenu == Actions::OK || actualMenu == Actions::NONE) CloseAll();
}

void UIMainMenu::OnMenuButtoAction(const MenuData::ButtonData& data) {
  actualMenu = data.menuAction;
  MenuData* lists = Lists();
  static const std::vector<MenuData::ButtonData> none;
  // The explicit return type keeps this a reference to the configured list. A returned copy would
  // fail the address test in Init, and its records would be gone while buttons still pointed at
  // them.
  auto list = [lists](std::vector<MenuData::ButtonData> MenuData::*which) -> const std::vector<MenuData::ButtonData>& {
    return lists ? lists->*which : none;
  };
  // The shared steps of a button that opens a panel. Closing comes before opening, or resetPanels
  // could shut the panel just opened.
  auto pick = [this, &data](const std::function<void()>& open) {
    Events::OnUiSfx.Invoke(UiSfxType::CLICK);
    SetSelect(&data);
    ResetPanels();
    if (open) open();
  };
  switch (data.menuAction) {
    case Actions::NONE:
      SetSelect(&data);
      // Leaving closeMenu for main is also what makes Init shut the film panel.
      Init(list(&MenuData::main));
      ResetPanels();
      break;
    case Actions::ADD:
      // ADD has two meanings: with category MAIN it swaps in the scene menu, with any other it
      // asks for the market of that category and leaves the bar as it is.
      if (data.category != MenuData::MenuCategories::MAIN) {
        Events::OnOpenMarket.Invoke(data.category);
        break;
      }
      Events::OnUiSfx.Invoke(UiSfxType::OPEN);
      Init(list(&MenuData::sceneMenu));
      break;
    case Actions::CHARACTER: pick(openAvatars); break;
    case Actions::OBJECT: pick(openObjects); break;
    case Actions::BACKGROUND: pick(openBackgrounds); break;
    case Actions::CUSTOMIZER:
    case Actions::ACTIONS:
    case Actions::EXPRESSIONS:
      Events::OnSaveScene.Invoke();
      // Capturing `data` by reference is fine here because pick calls the lambda before it
      // returns.
      pick([this, &data] {
        if (editSelectedAvatar) editSelectedAvatar(data.menuAction);
      });
      break;
    case Actions::OK:
      Events::OnUiSfx.Invoke(UiSfxType::CLICK);
      SetSelect(&data);
      Init(list(&MenuData::main));
      ResetPanels();
      Events::OnSaveScene.Invoke();
      break;
    case Actions::HISTORIES:
      Events::OnUiSfx.Invoke(UiSfxType::PLAY);
      // Panels close first: Init with closeMenu opens the film panel, which a later reset could
      // close again.
      ResetPanels();
      Init(list(&MenuData::closeMenu));
      break;
  }
}

UIMainMenu* BuildUIMainMenu(engine::Node* canvas) {
  engine::Node* bar = ui::Pinned(canvas, "BottomMenu", {0.5f, 0.0f}, {10, 110}, {0, 12});
  auto* row = bar->AddComponent<engine::LayoutGroup>();
  row->kind = engine::LayoutGroup::Kind::Horizontal;
  row->spacing = {18, 0};
  row->fitContent = true;  // centred on the bottom edge whatever the list's length
  auto* menu = canvas->AddComponent<UIMainMenu>();
  menu->container = bar;
  // Init calls this once per record. The icon starts empty because MenuButton::Init supplies it,
  // and the face is handed over as the background to be coloured by role and selection.
  menu->button = [](engine::Node* container) {
    ui::Button* b = ui::MakeButton(container, "MenuButton", ui::ButtonSpec().EmptyIcon().Round()
                                                                .Toned(ui::Tone::Neutral).Sized({0, 104}));
    auto* mb = b->GetNode()->AddComponent<MenuButton>();
    mb->background = b->GetFace();
    mb->image = b->GetIcon();
    engine::Ref<MenuButton> ref(mb);
    b->onClick.AddListener([ref] {
      if (ref) ref->Clicked();
    });
    return b->GetNode();
  };
  return menu;
}
