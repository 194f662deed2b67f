// UIManager: the film maker scene's registry of its panels, reached through Instance().
#pragma once

#include "engine/component.h"
#include "engine/handle.h"

class UICustomizer;
class UIActions;
class UIMarket;
class UIObjects;
class UIBackgrounds;
class UIAvatars;
class UIMainMenu;
class UIMovies;
class Avatar;
class UIBuyItems;
class FilmMakerUI;

class UIManager : public engine::Component {
 public:
  // Wired by the film maker's scene layout; panels of later subsystems stay null until then.
  UICustomizer* customizer = nullptr;
  UIActions* actions = nullptr;
  UIMarket* market = nullptr;
  UIObjects* objects = nullptr;
  UIBackgrounds* backgrounds = nullptr;
  UIAvatars* avatars = nullptr;
  UIMainMenu* mainMenu = nullptr;
  UIMovies* movies = nullptr;
  Avatar* avatar = nullptr;
  UIBuyItems* uiBuyItems = nullptr;
  FilmMakerUI* filmMakerUI = nullptr;

  // The last one created; null once its scene is gone.
  static UIManager* Instance() { return mInstance.Get(); }

 protected:
  void Awake() override { mInstance = this; }

 private:
  static inline engine::Ref<UIManager> mInstance;
};
