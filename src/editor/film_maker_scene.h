// FilmMakerScene: the film maker ("Game") a child uses: the stage, the palettes and their
// buttons, the edit group, the film panel with its timeline, undo and redo, and saving.
#pragma once

#include <functional>
#include <string>

#include "editor/palettes.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Engine;
class Node;
class Text;
}  // namespace engine
class Scenario;
class FilmMakerUI;
class UIMovies;

// The film maker's panels as its menu sees them: the palettes, the action panel, the story list
// and the film panel. The bottom menu opens them one at a time; a pick closes them all.
class FilmMakerPanels : public engine::Component {
 public:
  // Configured by the scene layout.
  engine::Ref<UIAvatars> avatars;
  engine::Ref<UIObjects> objects;
  engine::Ref<UIBackgrounds> backgrounds;
  engine::Ref<UIActions> actions;
  engine::Ref<engine::Text> actionsTitle;
  engine::Ref<UIMovies> movies;
  engine::Ref<FilmMakerUI> film;
  // The menu's own closing (it also puts its buttons back); the panels alone when empty.
  std::function<void()> closeAll;
  // The customizer, where the scene has one.
  std::function<void()> openCustomizer;
  std::function<void()> closeCustomizer;

  // Closes every palette, the action panel, the story list and the market.
  void ResetPanels();
  void OpenAvatars() { Open(avatars.Get()); }
  void OpenObjects() { Open(objects.Get()); }
  void OpenBackgrounds() { Open(backgrounds.Get()); }
  void OpenActions(UIActions::types type);
  void OpenStories();
  void OpenCustomizer();
  void SetFilmPanel(bool on);
  bool FilmPanelOpen() const;
  // After a pick or a tap on a prop: every panel closes.
  void CloseAll();

 private:
  void Open(UIPalette* palette);
};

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
