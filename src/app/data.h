// Data: the persistent app state that survives scene loads and reaches every long-lived manager.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"

namespace platform {
class SettingsStore;
}

class UserData;
class FirebaseAuthManager;
class MenuData;
class Customizer;
class Settings;
class Items;
class ColorsManager;
class ScenesData;
class CataloguesData;
class Inventory;
class ThemesManager;
class Cache;
class AdminData;
class AssetBundlesManager;
class AdmobManager;
class PackSprites;

class Data : public engine::Component {
 public:
  enum class MainMenuStates { MAIN = 0, ALL_STORIES = 1, MY_SOTIRES = 2, NONE = 3, THEMES = 4, MIREL_LIKED = 5 };

  // Values the scene layout gives the app state; read at creation, so they come in with it.
  struct Config {
    bool RESET = false;
    bool VIDEO_ENABLE = true;
    bool reloadLocal = false;
    platform::SettingsStore* store = nullptr;
  };

  explicit Data(Config config);

  bool RESET = false;
  bool VIDEO_ENABLE = true;
  bool reloadLocal = false;

  // Managers live on the app-state node (or below it), wired by the scene layout; the ones
  // whose subsystems are not built yet stay null.
  UserData* userData = nullptr;
  FirebaseAuthManager* firebaseAuthManager = nullptr;
  MenuData* menuData = nullptr;
  Customizer* customizer = nullptr;
  Settings* settings = nullptr;
  Items* items = nullptr;
  ColorsManager* colorsManager = nullptr;
  ScenesData* scenesData = nullptr;
  CataloguesData* cataloguesData = nullptr;
  Inventory* inventory = nullptr;
  ThemesManager* themesManager = nullptr;
  Cache* cache = nullptr;
  AdminData* adminData = nullptr;
  AssetBundlesManager* bundlesManager = nullptr;
  // Where the pictures of asset packs come from (the pack store, as the records see it).
  PackSprites* packSprites = nullptr;
  AdmobManager* admobManager = nullptr;
  platform::SettingsStore* store = nullptr;

  std::string levelName;
  MainMenuStates mainMenuState = MainMenuStates::MAIN;

  // Run when focus comes back after the time-out: the challenge cache is cleared and the
  // challenges fetched again by whoever owns them (their managers register here).
  std::vector<std::function<void()>> onFocusTimeout;

  // The registered instance; when it is gone, the first living app state created, registered
  // anew. Null when there is none.
  static Data* Instance();
  // The registered app state's pack pictures; null without an app state or a pack store.
  static PackSprites* Packs() {
    Data* data = Instance();
    return data ? data->packSprites : nullptr;
  }

  void LoadLevel(const std::string& levelName);
  void ChangeMainState(MainMenuStates state);

  // Focus handling, also called by the engine's focus notifications.
  void OnApplicationFocus(bool focused);

  float Timeout() const { return timeout; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<Data> mInstance;

  float timeout = 21600.0f;
  double time = 0.0;
  bool registered_ = false;
  bool lostFocus_ = false;
  int focusHandler_ = 0;
};
