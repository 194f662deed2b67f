// Development scenes, reachable with --scene: "Demo" (the engine's demo) and "gallery" (the
// art gallery). They are not part of the app's screens.
#pragma once

namespace engine {
class SceneManager;
}

void RegisterDevScenes(engine::SceneManager& scenes);
