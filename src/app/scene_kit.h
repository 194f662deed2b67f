// AppPaths and SceneKit: what the wiring hands each subsystem that registers scenes or installs
// managers on the app state.
#pragma once

#include <filesystem>
#include <functional>

namespace engine {
class Engine;
class Node;
}  // namespace engine
namespace platform {
class SettingsStore;
}
class Data;

// Where the app's files are.
struct AppPaths {
  std::filesystem::path root;     // holds config/
  std::filesystem::path assets;   // the packaged resources
  std::filesystem::path dataDir;  // the persistent data folder (settings store, Thumbs, packs)
};

struct SceneKit {
  // Builds the overlays every scene carries (the loading overlay, popups, panels) and returns
  // their canvas. A scene builds them first, so its panels hear the others' start-up.
  std::function<engine::Node*(engine::Engine&)> overlays;
  // The persistent app state with every manager: built on first use, then the one that lives.
  std::function<Data*(engine::Engine&)> appState;
  platform::SettingsStore* store = nullptr;
};
