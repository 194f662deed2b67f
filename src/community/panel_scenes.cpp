/*
 * Registers scenes that are each assembled in the same order: the caller's hook, a camera and
 * canvas, a PanelShowcase on the canvas, then one panel built under it. The panel gets its content
 * through the showcase's callback rather than while it is built, because the challenge list
 * arrives from the backend later. The callbacks hold the panel by engine::Ref, so a reload
 * announced after the panel is gone does nothing.
 */
#include "community/panel_scenes.h"

#include "app/data.h"
#include "app/events.h"
#include "community/stories_ui.h"
#include "community/themes_ui.h"
#include "community/winners_ui.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"

namespace {

// Fills its panel once the challenge list is there (and again when it reloads).
class PanelShowcase : public engine::Component {
 public:
  std::function<void()> fill;

 protected:
  void Start() override {
    // Subscribing covers a list that is still to come; the check below covers one that was loaded
    // before this scene started, whose event has already passed.
    Events::OnThemesLoadedComplete.Add(this, &PanelShowcase::Fill);
    subscribed_ = true;
    const Data* app = Data::Instance();
    if (app && app->themesManager && !app->themesManager->themes.empty()) Fill();
  }
  void OnDestroy() override {
    if (subscribed_) Events::OnThemesLoadedComplete.Remove(this, &PanelShowcase::Fill);
  }

 private:
  void Fill() {
    if (fill) fill();
  }
  // Stays false until Start has run, so a component destroyed before that removes no listener.
  bool subscribed_ = false;
};

engine::Node* Canvas(engine::Engine& engine) {
  auto* cam = engine.CreateNode("Main Camera")->AddComponent<engine::Camera>();
  cam->isMain = true;
  cam->backgroundColor = {0.56f, 0.80f, 0.95f, 1.0f};
  engine::Node* canvas = engine.CreateNode("Canvas");
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::RectTransform>();
  return canvas;
}

ScenesData* Films() { return Data::Instance() ? Data::Instance()->scenesData : nullptr; }

}  // namespace

void RegisterCommunityPanelScenes(engine::SceneManager& scenes, std::function<void(engine::Engine&)> before) {
  auto scene = [&scenes, before](const char* name, std::function<void(engine::Node* canvas, PanelShowcase*)> build) {
    // The registered lambda keeps its own copies of `before` and `build`, since it can run after
    // this function has returned.
    scenes.Register(name, [before, build](engine::Engine& engine) {
      if (before) before(engine);
      engine::Node* canvas = Canvas(engine);
      build(canvas, canvas->AddComponent<PanelShowcase>());
    });
  };
  scene("Challenges", [](engine::Node* canvas, PanelShowcase* show) {
    engine::Ref<ThemesUIManager> panel(BuildThemesPanel(canvas));
    show->fill = [panel] {
      if (panel) panel->Init();
    };
  });
  scene("Stories", [](engine::Node* canvas, PanelShowcase* show) {
    engine::Ref<UsersStories> panel(BuildUsersStoriesPanel(canvas));
    show->fill = [panel] {
      if (!panel) return;
      panel->Init();
      // Init draws the films held at this moment; page 0 is then requested again.
      if (ScenesData* films = Films()) films->LoadThemeFilmMetadataFromServer(0);
    };
  });
  scene("MyStories", [](engine::Node* canvas, PanelShowcase* show) {
    engine::Ref<MyStoriesUI> panel(BuildMyStoriesPanel(canvas));
    show->fill = [panel] {
      if (panel) panel->Init();
    };
  });
  scene("Winners", [](engine::Node* canvas, PanelShowcase* show) {
    engine::Ref<WinnersUI> panel(BuildWinnersPanel(canvas));
    show->fill = [panel] {
      if (panel) panel->LoadWinners();
    };
  });
  scene("Favourites", [](engine::Node* canvas, PanelShowcase* show) {
    engine::Ref<MirelFavouritesUI> panel(BuildMirelFavouritesPanel(canvas));
    show->fill = [panel] {
      if (!panel) return;
      panel->Init();
      if (ScenesData* films = Films()) films->LoadMirelLikeFilmMetadataFromServer();
    };
  });
}
