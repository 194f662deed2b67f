// The menus' scenes: "MainMenu", "Login" (sign up, sign in, reset) and "UserScreen" (the account).
#pragma once

#include <functional>

namespace engine {
class Node;
}
namespace engine {
class Engine;
class SceneManager;
}  // namespace engine

class FilmMakerPanels;
class LoginScreens;
class UIIngameMainMenu;
class UIMainMenu;
class MainMenu;
class RegisterScreen;
class UserScreen;

class MenuScenes {
 public:
  MenuScenes() = delete;

  // Registers the scenes; `overlays` runs first in each (the shared overlays, which must hear
  // the others' start-up).
  static void Register(engine::SceneManager& scenes, std::function<void(engine::Engine&)> overlays = {});

  static MainMenu* BuildMainMenu(engine::Engine& engine);
  static RegisterScreen* BuildLogin(engine::Engine& engine);
  static UserScreen* BuildUserScreen(engine::Engine& engine);
  // The side menu (hidden) on `canvas`, for every scene with a hamburger button.
  static void BuildSideMenu(engine::Node* canvas);
  // The round hamburger button in the top-left corner of `canvas`.
  static void BuildHamburgerButton(engine::Node* canvas);
  // The film maker's bottom menu, hamburger and side menu, on a canvas of their own above the
  // editor's.
  static void BuildFilmMakerMenus(engine::Engine& engine);
  // Points the bottom menu and the in-game menu at the film maker's panels, and the panels'
  // closing and the edit group's avatar buttons at the menu.
  static void AttachFilmMaker(UIMainMenu& menu, UIIngameMainMenu& ingame, FilmMakerPanels& panels);
};
