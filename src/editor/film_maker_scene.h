// FilmMakerScene: the film maker ("Game") a child uses: the stage, the palettes and their
// buttons, the edit group, the film panel with its timeline, undo and redo, and saving.
#pragma once

#include <string>

namespace engine {
class Engine;
class Node;
}  // namespace engine
class Scenario;

class FilmMakerScene {
 public:
  FilmMakerScene() = delete;

  // The name a story gets when the film maker opens without one (started on its own).
  static constexpr const char* kNewStoryName = "Mi historia";

  // Builds the film maker into the scene being built (the shared overlays come first) and
  // returns its stage.
  static Scenario* Build(engine::Engine& engine);

  // The text and yes/no panels every scene carries, on the overlay canvas.
  static void BuildSharedPanels(engine::Engine& engine, engine::Node& overlays);
};
