// MenuData: the configured button lists of the film maker's bottom menu.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render_device.h"

class MenuData : public engine::Component {
 public:
  enum class MenuActions {
    NONE = 0,
    ADD = 1,
    CHARACTER = 2,
    OBJECT = 3,
    BACKGROUND = 4,
    CUSTOMIZER = 5,
    ACTIONS = 6,
    OK = 7,
    HISTORIES = 8,
    EXPRESSIONS = 9,
  };
  enum class MenuCategories { MAIN = 0, SCENE = 1, AVATAR = 2 };

  struct ButtonData {
    engine::TexturePtr icon;
    std::string iconPath;  // where icon came from, so the record can be written back out
    MenuActions menuAction = MenuActions::NONE;
    MenuCategories category = MenuCategories::MAIN;
    engine::Color iconColor{1, 1, 1, 1};
  };

  std::vector<ButtonData> main;
  std::vector<ButtonData> sceneMenu;
  std::vector<ButtonData> avatarMenu;
  std::vector<ButtonData> closeMenu;

  // Fills the four lists from a menu file (JSON object of four arrays of
  // {"icon", "menuAction", "category", "iconColor": [r, g, b, a]}). A missing or malformed
  // file leaves the lists empty and says so in the log; icons load from the app's resources.
  bool LoadFrom(const std::filesystem::path& file);

 protected:
  void Start() override;
};
