// The menus' scenes: "Login" (sign up, sign in, reset) and "UserScreen" (the account).
#pragma once

#include <functional>

namespace engine {
class Engine;
class SceneManager;
}  // namespace engine

class LoginScreens;
class RegisterScreen;
class UserScreen;

class MenuScenes {
 public:
  MenuScenes() = delete;

  // Registers the scenes; `overlays` runs first in each (the shared overlays, which must hear
  // the others' start-up).
  static void Register(engine::SceneManager& scenes, std::function<void(engine::Engine&)> overlays = {});

  static RegisterScreen* BuildLogin(engine::Engine& engine);
  static UserScreen* BuildUserScreen(engine::Engine& engine);
};
