// AppScenes: the one place that wires the app together. It opens the settings store, builds
// the scene table from each subsystem's register function and the persistent app state from
// each subsystem's install function, and hands every scene the shared overlay template.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scene_kit.h"
#include "backend/backend_config.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine
namespace platform {
class SettingsStore;
}
class Data;
class MediaServices;

// Where the files are, and overrides of the settings file.
struct AppSceneOptions : AppPaths {
  // Overrides of config/settings.json ("startOnIntro", "reset", "reloadLocal"); unset: the file.
  std::optional<bool> startOnIntro;
  std::optional<bool> reset;
  std::optional<bool> reloadLocal;
  // Sound mixes into the audio library's loopback device (nothing reaches a speaker).
  bool headless = false;
};

class AppScenes {
 public:
  // Every scene the app loads by name. Those no subsystem registers yet show their name.
  static constexpr const char* kAppScenes[] = {"Intro", "Splash", "MainMenu", "Game", "Player", "Login", "UserScreen"};

  explicit AppScenes(AppSceneOptions options);
  ~AppScenes();
  AppScenes(const AppScenes&) = delete;
  AppScenes& operator=(const AppScenes&) = delete;

  // Opens the settings store in the data folder; false (and why) when it cannot be used at all.
  bool Open(std::string* error = nullptr);
  platform::SettingsStore* Store() const { return store_.get(); }
  // Where the backend lives (config/local.json for the app), given before the app state is
  // built. Without one every backend request fails and is logged.
  void SetBackend(BackendConfig config) { backend_ = std::move(config); }

  // Builds the scene table; returns the start scene ("Intro" or "Splash"), or nothing (and
  // why) when a scene name was registered twice.
  std::optional<std::string> Register(engine::Engine& engine, std::string* error = nullptr);

  // Extra managers for the app state: each runs once on the app-state node, after every
  // subsystem's own, and wires itself into Data.
  using ManagerInstaller = std::function<void(engine::Node& appState, Data& data)>;
  void AddManagerInstaller(ManagerInstaller installer) { installers_.push_back(std::move(installer)); }

  // Builds the app state with its managers (or nothing, when one already exists).
  Data* BuildAppState(engine::Engine& engine);
  // The overlays every scene carries, from one template: the loading overlay, then what the
  // overlay builders add (popup, text and yes/no panels, parental gate) under the returned
  // canvas. Build it first in a scene, so its panels hear the others' start-up.
  using OverlayBuilder = std::function<void(engine::Engine& engine, engine::Node& overlays)>;
  void AddOverlayBuilder(OverlayBuilder builder) { overlayBuilders_.push_back(std::move(builder)); }
  engine::Node* BuildOverlays(engine::Engine& engine) const;

 private:
  SceneKit Kit();

  AppSceneOptions options_;
  AppPaths paths_;
  BackendConfig backend_;
  std::string deviceId_;
  std::unique_ptr<platform::SettingsStore> store_;
  // The sound device and clips outlive every scene, like the app state that plays through them.
  std::unique_ptr<MediaServices> media_;
  std::vector<ManagerInstaller> installers_;
  std::vector<OverlayBuilder> overlayBuilders_;
  bool startOnIntro_ = true;
  bool reset_ = false;
  bool reloadLocal_ = false;
};
