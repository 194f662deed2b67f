// Scenes that show one community panel alone (for trying a panel and for screenshots):
// "Challenges", "Stories", "MyStories", "Winners" and "Favourites".
#pragma once

#include <functional>

namespace engine {
class Engine;
class SceneManager;
}  // namespace engine

// `before` runs first in each (the shared overlays and, when none exists, the app state).
void RegisterCommunityPanelScenes(engine::SceneManager& scenes, std::function<void(engine::Engine&)> before);
