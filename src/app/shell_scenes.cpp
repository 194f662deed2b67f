/*
 * Lays out the intro and splash screens, the overlays shared by the scenes, a plain placeholder
 * screen and the first managers of the app state. RegisterShellScenes only stores the builders; a
 * screen is put together when its scene is loaded, starting with the overlays and then its own
 * canvas, components and listeners. InstallShellManagers works on the app-state node instead and
 * reads the configuration files there.
 */
#include "app/shell_scenes.h"

#include "app/data.h"
#include "app/intro_screen.h"
#include "app/loading.h"
#include "app/menu_data.h"
#include "app/settings.h"
#include "app/splash.h"
#include "engine/engine.h"
#include "engine/ui_canvas.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "ui/button.h"
#include "ui/kit_core.h"
#include "ui/loading_overlay.h"

namespace {

// The title screens' big words: the kit's ink and weight, at sizes of their own.
engine::Text* ScreenText(engine::Node* box, const std::string& text, int size) {
  engine::Text* t = ui::Label(box, text, ui::TextRole::Body);
  // Set after the label is made, so it replaces the size that came with the Body role.
  t->fontSize = size;
  return t;
}

void BuildIntro(engine::Engine& engine, const SceneKit& kit) {
  kit.overlays(engine);
  engine::Node* canvas = ui::MakeScreen(engine, kIntroScene, "Backgrounds/park");
  ScreenText(ui::Pinned(canvas, "Title", {0.5f, 0.75f}, {900, 120}), "Historias", 80);

  engine::Node* toggleNode = ui::Pinned(canvas, "VideosToggle", {0.5f, 0.5f}, {520, 72});
  toggleNode->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0.9f};
  auto* toggle = toggleNode->AddComponent<engine::Toggle>();
  engine::Node* check = ui::Pinned(toggleNode, "Check", {0.0f, 0.5f}, {48, 48}, {20, 0});
  check->AddComponent<engine::UIImage>()->color = {0.33f, 0.75f, 0.36f, 1};
  toggle->graphic = check->GetComponent<engine::UIImage>();
  ui::Label(ui::Pinned(toggleNode, "Text", {0.55f, 0.5f}, {420, 72}), "Videos de los desafíos");

  auto* intro = canvas->AddComponent<IntroScreen>();
  // IntroScreen::Start reads both the store and the toggle. Without a store the choice starts at
  // 0, videos on, and is not saved.
  intro->store = kit.store;
  intro->videosToggle = toggle;
  // The listeners below capture this handle and not the raw pointer, so a tap that arrives once
  // the component is gone does nothing.
  engine::Ref<IntroScreen> ref(intro);
  toggle->onValueChanged.AddListener([ref](bool) {
    if (ref) ref->Videos();
  });
  ui::MakeButton(canvas, "Start", ui::ButtonSpec().Text("¡Empezar!").Toned(ui::Tone::Primary).At({0.5f, 0.3f})
                                      .Sized({320, 88}))
      ->onClick.AddListener([ref] {
        if (ref) ref->Init();
      });
  ui::MakeButton(canvas, "Reset", ui::ButtonSpec().Text("Borrar todo").Toned(ui::Tone::Danger)
                                      .At({1.0f, 0.0f}, {-20, 20}).Sized({250, 64}))
      ->onClick.AddListener([ref] {
        if (ref) ref->AskReset();
      });
}

void BuildSplash(engine::Engine& engine, const SceneKit& kit) {
  kit.overlays(engine);
  // The intro does not bring up the app state, but this scene does. That order matters:
  // Data::Awake reads the "videos" choice, which the intro has stored by then.
  kit.appState(engine);
  engine::Node* canvas = ui::MakeScreen(engine, kSplashScene, "Backgrounds/beach");
  auto* splash = canvas->AddComponent<Splash>();
  engine::Node* tap = ui::Box(canvas, "Tap");
  // Alpha 0 keeps the backdrop visible through the tap area.
  tap->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0};
  engine::Ref<Splash> ref(splash);
  tap->AddComponent<engine::Button>()->onClick.AddListener([ref] {
    if (ref) ref->Init();
  });
  ScreenText(ui::Pinned(canvas, "Title", {0.5f, 0.6f}, {900, 140}), "Historias", 96);
  ScreenText(ui::Pinned(canvas, "Hint", {0.5f, 0.3f}, {900, 80}), "Tocá la pantalla para empezar", 36);
}

}  // namespace

void RegisterShellScenes(engine::SceneManager& scenes, const SceneKit& kit) {
  // The kit is captured by value because the builder runs later, when the caller's kit may be
  // gone. The copy still holds the bare store pointer, so the store itself must outlive the
  // registered scenes.
  scenes.Register(kIntroScene, [kit](engine::Engine& e) { BuildIntro(e, kit); });
  scenes.Register(kSplashScene, [kit](engine::Engine& e) { BuildSplash(e, kit); });
}

engine::Node* BuildShellOverlays(engine::Engine& engine) {
  engine::Node* root = engine.CreateNode("Overlays");
  root->AddComponent<engine::Canvas>()->sortingOrder = 100;  // over every screen
  engine::Node* loadingRoot = ui::Box(root, "LoadingRoot");
  engine::Node* overlay = ui::MakeLoadingOverlay(loadingRoot);
  // Loading stays on an active node: it must hear OnLoading while the overlay is hidden.
  auto* loading = loadingRoot->AddComponent<Loading>();
  loading->container = overlay;
  return root;
}

// The name serves both as the screen's name and as its visible title, so the screen tells which
// scene was loaded. The app state is not requested here.
void BuildPlaceholder(engine::Engine& engine, const SceneKit& kit, const std::string& name) {
  kit.overlays(engine);
  engine::Node* canvas = ui::MakeScreen(engine, name);
  ui::Label(ui::Pinned(canvas, "Title", {0.5f, 0.5f}, {900, 120}), name, ui::TextRole::Title);
}

void InstallShellManagers(engine::Node& appState, Data& data, const AppPaths& paths) {
  data.settings = appState.AddComponent<Settings>();
  data.settings->LoadFrom(paths.root / "config" / "settings.json");
  // Has to follow LoadFrom to pick up the configured cap. The result of the load is not checked
  // because a failed one leaves the defaults in place, here 60.
  appState.GetEngine().SetMaxFps(data.settings->maxFps);
  data.menuData = appState.AddComponent<MenuData>();
  // Loaded as soon as the component exists, so the lists are filled by the time MenuData::Start
  // reverses two of them. A failed load is only logged, and the app goes on with whatever lists
  // could be read.
  data.menuData->LoadFrom(paths.assets / "data" / "menus.json");
}
