// UIMainMenu and MenuButton: the film maker's bottom menu, built from the configured button lists
// (MenuData) and swapping between them as the user goes into the scene, avatar and story menus.
#pragma once

#include <functional>
#include <vector>

#include "app/menu_data.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Node;
class UIImage;
}  // namespace engine

class UIMainMenu;

class MenuButton : public engine::Component {
 public:
  engine::Ref<engine::UIImage> background;  // its colour shows the role and the selection
  engine::Ref<engine::UIImage> image;       // the icon
  const MenuData::ButtonData* data = nullptr;

  void Init(const MenuData::ButtonData& record);
  void Clicked();
  void SetSelect(bool isOn);
  void SetCategory(MenuData::MenuCategories category);
  bool IsSelected() const { return selected_; }

 private:
  bool selected_ = false;
  MenuData::ButtonData category_;  // a record of its own once its category was changed
};

class UIMainMenu : public engine::Component {
 public:
  using Actions = MenuData::MenuActions;

  engine::Node* container = nullptr;                              // where the buttons go
  std::function<engine::Node*(engine::Node* container)> button;  // the button template
  std::vector<engine::Ref<MenuButton>> buttons;

  // The panels the menu opens and closes; the film maker's layout points them at its palettes,
  // customizer, action panel, market and film list. Empty ones do nothing.
  std::function<void()> resetPanels;
  std::function<void()> openAvatars, openObjects, openBackgrounds;
  // The edit menus of a selected avatar: CUSTOMIZER, ACTIONS or EXPRESSIONS.
  std::function<void(Actions action)> editSelectedAvatar;
  // The film panel: open exactly while the film button's close list is shown, so the film
  // button is the only one that opens it and its close the only one that shuts it.
  std::function<void(bool on)> showFilmPanel;

  void Init(const std::vector<MenuData::ButtonData>& list);
  void OnMenuButtoAction(const MenuData::ButtonData& data);
  void SetSelect(const MenuData::ButtonData* data);
  void ResetPanels();
  void CloseAll();
  void EditAvatar(Actions action);
  void ResetTimeout();
  Actions ActualMenu() const { return actualMenu; }
  bool FilmPanelShown() const { return filmShown_; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  static MenuData* Lists();
  Actions actualMenu = Actions::NONE;
  bool subscribed_ = false;
  MenuData::ButtonData closeAll_;  // the NONE record CloseAll hands in: matches no button
  bool filmShown_ = false;
};

// The bottom menu along the bottom edge of `canvas`, with round buttons from the kit.
UIMainMenu* BuildUIMainMenu(engine::Node* canvas);
