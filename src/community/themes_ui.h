// The challenge list screen (ThemesUIManager with a ThemeButton per challenge) and, for
// administrators, the challenge editor (ThemeEditUI) with the choice of the winners.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/data.h"
#include "community/themes_manager.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "film/scenes_data.h"

namespace engine {
class Node;
class Text;
}  // namespace engine
namespace ui {
class Button;
class ScrollList;
}  // namespace ui

class ThemeEditUI;
class ThemesUIManager;

class ThemeButton : public engine::Component {
 public:
  engine::Ref<engine::Text> field;
  engine::Node* editButton = nullptr;
  engine::Ref<ui::Button> button;
  ThemesManager::ThemePtr theme;
  engine::Ref<ThemesUIManager> manager;

  void Init(ThemesUIManager* owner, ThemesManager::ThemePtr t);
  void Clicked();
  void Edit();
};

class ThemesUIManager : public engine::Component {
 public:
  static constexpr const char* kAdminId = "admin";

  engine::Node* panel = nullptr;
  engine::Ref<ui::ScrollList> container;
  engine::Ref<engine::Text> themeName;
  engine::Ref<engine::Text> titleField;
  engine::Ref<ThemeEditUI> themeEditUI;

  void Init();
  void SetOff();
  void Clicked(const ThemesManager::ThemePtr& theme, bool editTheme);
  void SetThemeName();

 protected:
  void Start() override;
};

class ThemeEditUI : public engine::Component {
 public:
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> videoID;
  engine::Node* panel = nullptr;
  engine::Ref<ui::Button> saveButton;
  ThemesManager::ThemePtr theme;
  bool newTheme = false;

  void Init(ThemesManager::ThemePtr t);
  void OnChangeTitle();
  void OnChangeVideoID();
  void Save();
  void Close();
  void ChangeMainState(Data::MainMenuStates state);
  bool Adding() const { return adding_; }

  // The winners of the newest challenge, from its most liked stories as listed: only when the
  // list is that challenge's, in the most-liked order, and holds more than three of its stories.
  static std::optional<std::vector<ThemesManager::Winner>> ChooseWinners(const ThemesManager& themes,
                                                                        const ScenesData::FilmList& listed);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Refresh();
  void Ask(const std::string& fieldTitle, std::string ThemesManager::Theme::*member);
  bool subscribed_ = false;
  bool adding_ = false;
};

// The challenge list screen with its editor, self-contained under `parent`.
ThemesUIManager* BuildThemesPanel(engine::Node* parent);
