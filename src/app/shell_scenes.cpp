#include "app/shell_scenes.h"

#include "app/data.h"
#include "app/intro_screen.h"
#include "app/loading.h"
#include "app/menu_data.h"
#include "app/settings.h"
#include "app/shell_ui.h"
#include "app/splash.h"
#include "engine/engine.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "ui/kit_core.h"
#include "ui/loading_overlay.h"

using namespace shell_ui;

namespace {

void BuildIntro(engine::Engine& engine, const SceneKit& kit) {
  kit.overlays(engine);
  SkyCamera(engine);
  engine::Node* canvas = ScreenCanvas(engine, kIntroScene);
  Backdrop(canvas, "Backgrounds/park");
  Label(ui::Pinned(canvas, "Title", {0.5f, 0.75f}, {900, 120}), "Historias", 80);

  engine::Node* toggleNode = ui::Pinned(canvas, "VideosToggle", {0.5f, 0.5f}, {520, 72});
  toggleNode->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0.9f};
  auto* toggle = toggleNode->AddComponent<engine::Toggle>();
  engine::Node* check = ui::Pinned(toggleNode, "Check", {0.0f, 0.5f}, {48, 48}, {20, 0});
  check->AddComponent<engine::UIImage>()->color = {0.33f, 0.75f, 0.36f, 1};
  toggle->graphic = check->GetComponent<engine::UIImage>();
  Label(ui::Pinned(toggleNode, "Text", {0.55f, 0.5f}, {420, 72}), "Videos de los desafíos", 30);

  auto* intro = canvas->AddComponent<IntroScreen>();
  intro->store = kit.store;
  intro->videosToggle = toggle;
  engine::Ref<IntroScreen> ref(intro);
  toggle->onValueChanged.AddListener([ref](bool) {
    if (ref) ref->Videos();
  });
  RoundButton(canvas, "Start", "¡Empezar!", {0.5f, 0.3f}, {320, 88}, {}, {0.98f, 0.62f, 0.18f, 1})
      ->onClick.AddListener([ref] {
        if (ref) ref->Init();
      });
  RoundButton(canvas, "Reset", "Borrar todo", {1.0f, 0.0f}, {220, 64}, {-20, 20}, {0.9f, 0.33f, 0.3f, 1})
      ->onClick.AddListener([ref] {
        if (ref) ref->AskReset();
      });
}

void BuildSplash(engine::Engine& engine, const SceneKit& kit) {
  kit.overlays(engine);
  SkyCamera(engine);
  kit.appState(engine);
  engine::Node* canvas = ScreenCanvas(engine, kSplashScene);
  Backdrop(canvas, "Backgrounds/beach");
  auto* splash = canvas->AddComponent<Splash>();
  engine::Node* tap = ui::Box(canvas, "Tap");
  tap->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0};
  engine::Ref<Splash> ref(splash);
  tap->AddComponent<engine::Button>()->onClick.AddListener([ref] {
    if (ref) ref->Init();
  });
  Label(ui::Pinned(canvas, "Title", {0.5f, 0.6f}, {900, 140}), "Historias", 96);
  Label(ui::Pinned(canvas, "Hint", {0.5f, 0.3f}, {900, 80}), "Tocá la pantalla para empezar", 36);
}

}  // namespace

void RegisterShellScenes(engine::SceneManager& scenes, const SceneKit& kit) {
  scenes.Register(kIntroScene, [kit](engine::Engine& e) { BuildIntro(e, kit); });
  scenes.Register(kSplashScene, [kit](engine::Engine& e) { BuildSplash(e, kit); });
}

engine::Node* BuildShellOverlays(engine::Engine& engine) {
  engine::Node* root = ScreenCanvas(engine, "Overlays", 100);
  engine::Node* loadingRoot = ui::Box(root, "LoadingRoot");
  engine::Node* overlay = ui::MakeLoadingOverlay(loadingRoot);
  // Loading stays on an active node: it must hear OnLoading while the overlay is hidden.
  auto* loading = loadingRoot->AddComponent<Loading>();
  loading->container = overlay;
  return root;
}

void BuildPlaceholder(engine::Engine& engine, const SceneKit& kit, const std::string& name) {
  kit.overlays(engine);
  SkyCamera(engine);
  engine::Node* canvas = ScreenCanvas(engine, name);
  Label(ui::Pinned(canvas, "Title", {0.5f, 0.5f}, {900, 120}), name, 64);
}

void InstallShellManagers(engine::Node& appState, Data& data, const AppPaths& paths) {
  data.settings = appState.AddComponent<Settings>();
  data.settings->LoadFrom(paths.root / "config" / "settings.json");
  appState.GetEngine().SetMaxFps(data.settings->maxFps);
  data.menuData = appState.AddComponent<MenuData>();
  data.menuData->LoadFrom(paths.assets / "data" / "menus.json");
}
