// AppScenes: the app's scene table, the shared overlay template and the persistent app state.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Node;
}  // namespace engine
namespace platform {
class SettingsStore;
}
class Data;

struct AppSceneOptions {
  std::filesystem::path root;     // holds config/
  std::filesystem::path assets;   // the packaged resources
  std::filesystem::path dataDir;  // the persistent data folder (settings store, Thumbs)
  // Overrides of config/settings.json ("startOnIntro", "reset", "reloadLocal"); unset: the file.
  std::optional<bool> startOnIntro;
  std::optional<bool> reset;
  std::optional<bool> reloadLocal;
};

class AppScenes {
 public:
  static constexpr const char* kIntro = "Intro";
  // Scenes whose screens come with later work show their name until then.
  static constexpr const char* kPlaceholders[] = {"MainMenu", "Game", "Player"};

  explicit AppScenes(AppSceneOptions options);
  ~AppScenes();
  AppScenes(const AppScenes&) = delete;
  AppScenes& operator=(const AppScenes&) = delete;

  // Opens the settings store in the data folder; false (and why) when it cannot be used at all.
  bool Open(std::string* error = nullptr);
  platform::SettingsStore* Store() const { return store_.get(); }

  // Registers every scene; returns the start scene ("Intro" or "Splash").
  std::string Register(engine::Engine& engine);

  // Managers of later subsystems join the app state here: each installer runs once on the
  // app-state node, after the shell's own managers, and wires itself into Data.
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
  // A scene that only shows its name.
  void BuildPlaceholder(engine::Engine& engine, const std::string& name) const;

  void BuildIntro(engine::Engine& engine);
  void BuildSplash(engine::Engine& engine);

 private:
  AppSceneOptions options_;
  std::unique_ptr<platform::SettingsStore> store_;
  std::vector<ManagerInstaller> installers_;
  std::vector<OverlayBuilder> overlayBuilders_;
  bool startOnIntro_ = true;
  bool reset_ = false;
  bool reloadLocal_ = false;
};
