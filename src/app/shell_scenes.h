// The shell's part of the scene table and the app state: the "Intro" and "Splash" screens, a
// placeholder that shows a scene's name, the loading overlay every scene carries, and the
// shell's managers (Settings, MenuData).
#pragma once

#include <string>

#include "app/scene_kit.h"

namespace engine {
class SceneManager;
}

constexpr const char* kIntroScene = "Intro";
constexpr const char* kSplashScene = "Splash";

void RegisterShellScenes(engine::SceneManager& scenes, const SceneKit& kit);
// The overlay canvas with the loading overlay; the wiring adds the other panels under it.
engine::Node* BuildShellOverlays(engine::Engine& engine);
// A scene that only shows its name (for screens that come with later work).
void BuildPlaceholder(engine::Engine& engine, const SceneKit& kit, const std::string& name);

void InstallShellManagers(engine::Node& appState, Data& data, const AppPaths& paths);
