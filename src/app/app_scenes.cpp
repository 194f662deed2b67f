/*
 * Builds the app's scenes in code, as node trees with components and callbacks, and registers a
 * builder for each under its scene name. The constructor settles the start-up flags, Open creates
 * the settings store, and the intro and the app state then borrow that store as a raw pointer, so
 * Open comes before any scene is built. The registered builders capture this object, which
 * therefore has to outlive their use by the engine. Each builder here starts with the overlays and
 * then adds a camera; the splash also creates the app state, whose managers load their data in a
 * fixed order.
 */
#include "app/app_scenes.h"

#include "app/data.h"
#include "app/intro_screen.h"
#include "app/loading.h"
#include "app/menu_data.h"
#include "app/settings.h"
#include "app/splash.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "editor/stage_scenes.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "film/scenes_data.h"
#include "platform/data_folder.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "ui/loading_overlay.h"

namespace {

constexpr engine::Color kInk{0.22f, 0.16f, 0.30f, 1.0f};
constexpr engine::Color kSky{0.56f, 0.80f, 0.95f, 1.0f};

// Makes a child that fills its parent; Pinned below makes one with a fixed size at an anchor.
engine::Node* UiNode(engine::Node* parent, const std::string& name) {
  engine::Node* n = parent->CreateChild(name);
  n->AddComponent<engine::RectTransform>()->Stretch();
  return n;
}

engine::Node* Pinned(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size,
                     engine::Vec2 position = {}) {
  engine::Node* n = parent->CreateChild(name);
  n->AddComponent<engine::RectTransform>()->Pin(anchor, size, position);
  return n;
}

engine::Text* Label(engine::Node* parent, const std::string& text, int size, engine::Color color = kInk) {
  engine::Node* n = UiNode(parent, "Label");
  auto* t = n->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = engine::TextAnchor::MiddleCenter;
  // The text lets pointer hits through, so a label laid over a button or toggle does not take its
  // taps.
  t->raycastTarget = false;
  return t;
}

engine::Button* RoundButton(engine::Node* parent, const std::string& name, const std::string& text, engine::Vec2 anchor,
                            engine::Vec2 size, engine::Vec2 position, engine::Color color) {
  engine::Node* n = Pinned(parent, name, anchor, size, position);
  // The image gives the button its visible face and lies behind the label, which ignores the
  // pointer.
  n->AddComponent<engine::UIImage>()->color = color;
  auto* b = n->AddComponent<engine::Button>();
  Label(n, text, 32, {1, 1, 1, 1});
  return b;
}

void Camera(engine::Engine& engine) {
  auto* cam = engine.CreateNode("Main Camera")->AddComponent<engine::Camera>();
  cam->isMain = true;
  cam->backgroundColor = kSky;
}

// Screens keep order 0 while the overlays use 100, which puts the overlays on top whichever canvas
// is created first.
engine::Node* ScreenCanvas(engine::Engine& engine, const std::string& name, int order = 0) {
  engine::Node* n = engine.CreateNode(name);
  n->AddComponent<engine::Canvas>()->sortingOrder = order;
  return n;
}

// A stage backdrop behind the title screens; nothing when the picture is missing.
void Backdrop(engine::Node* canvas, const char* picture) {
  engine::Node* n = UiNode(canvas, "Backdrop");
  auto* image = n->AddComponent<engine::UIImage>();
  image->SetSpritePath(picture);
  image->raycastTarget = false;
  // With no sprite the stretched image is filled with the same colour as the camera background, so
  // the screen shows plain sky.
  if (!image->sprite) image->color = kSky;
}

bool ReadFlag(const platform::Json& j, const char* key, bool fallback) { return platform::GetBool(j, key, fallback); }

}  // namespace

AppScenes::AppScenes(AppSceneOptions options) : options_(std::move(options)) {
  std::string error;
  std::optional<platform::Json> json;
  // A missing, unparsable or non-object file is not an error: the flags are then read from an
  // empty object and take their defaults.
  if (auto text = platform::ReadFile(options_.root / "config" / "settings.json", &error)) json = platform::ParseJson(*text);
  const platform::Json empty = platform::Json::object();
  const platform::Json& j = json && json->is_object() ? *json : empty;
  // An override in the options wins over the file, and the file over the default. An override of
  // false counts too: it beats a true in the file, because value_or tests whether the option is
  // set, not what it holds.
  startOnIntro_ = options_.startOnIntro.value_or(ReadFlag(j, "startOnIntro", true));
  reset_ = options_.reset.value_or(ReadFlag(j, "reset", false));
  reloadLocal_ = options_.reloadLocal.value_or(ReadFlag(j, "reloadLocal", false));
}

// Defined here because the header only forward-declares SettingsStore, and unique_ptr needs the
// complete type to delete it.
AppScenes::~AppScenes() = default;

bool AppScenes::Open(std::string* error) {
  platform::DataFolder folder(options_.dataDir);
  // The folder comes first, since the database file is created inside it.
  if (!folder.Ensure(error)) return false;
  store_ = std::make_unique<platform::SettingsStore>(options_.dataDir / "settings.db");
  // An unreadable store ends the start-up, whereas a read-only one is merely logged below. store_
  // stays set after this failure, so callers go by the return value and not by Store().
  if (!store_->Readable()) {
    if (error) *error = store_->LastError();
    return false;
  }
  if (!store_->Writable()) platform::Log::Warning("AppScenes: the settings store is read-only: " + store_->LastError());
  return true;
}

std::string AppScenes::Register(engine::Engine& engine) {
  engine.Scenes().Register(kIntro, [this](engine::Engine& e) { BuildIntro(e); });
  engine.Scenes().Register("Splash", [this](engine::Engine& e) { BuildSplash(e); });
  for (const char* name : kPlaceholders)
    engine.Scenes().Register(name, [this, n = std::string(name)](engine::Engine& e) { BuildPlaceholder(e, n); });
  // The stage scenes build their own content and call back for the overlays, so they carry the
  // same set as the scenes built here.
  StageScenes::Register(engine.Scenes(), [this](engine::Engine& e) { BuildOverlays(e); });  // "Game", "Player"
  return startOnIntro_ ? kIntro : "Splash";
}

engine::Node* AppScenes::BuildOverlays(engine::Engine& engine) const {
  engine::Node* root = ScreenCanvas(engine, "Overlays", 100);
  // LoadingRoot has to be the first child, because the lines below reach it as GetChild(0).
  UiNode(root, "LoadingRoot");
  engine::Node* overlay = ui::MakeLoadingOverlay(root->GetChild(0));
  // Loading stays on an active node: it must hear OnLoading while the overlay is hidden.
  auto* loading = root->GetChild(0)->AddComponent<Loading>();
  loading->container = overlay;
  // Builders run in the order they were added, after the loading overlay exists. One added later
  // affects only scenes built from then on.
  for (const auto& build : overlayBuilders_)
    if (build) build(engine, *root);
  return root;
}

void AppScenes::BuildPlaceholder(engine::Engine& engine, const std::string& name) const {
  BuildOverlays(engine);
  Camera(engine);
  engine::Node* canvas = ScreenCanvas(engine, name);
  Label(Pinned(canvas, "Title", {0.5f, 0.5f}, {900, 120}), name, 64);
}

void AppScenes::BuildIntro(engine::Engine& engine) {
  BuildOverlays(engine);
  Camera(engine);
  engine::Node* canvas = ScreenCanvas(engine, "Intro");
  Backdrop(canvas, "Backgrounds/park");
  Label(Pinned(canvas, "Title", {0.5f, 0.75f}, {900, 120}), "Historias", 80);

  engine::Node* toggleNode = Pinned(canvas, "VideosToggle", {0.5f, 0.5f}, {520, 72});
  toggleNode->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0.9f};
  auto* toggle = toggleNode->AddComponent<engine::Toggle>();
  engine::Node* check = Pinned(toggleNode, "Check", {0.0f, 0.5f}, {48, 48}, {20, 0});
  check->AddComponent<engine::UIImage>()->color = {0.33f, 0.75f, 0.36f, 1};
  // The check mark is the graphic the toggle controls to show its state; the white box behind it
  // belongs to the toggle's own node.
  toggle->graphic = check->GetComponent<engine::UIImage>();
  Label(Pinned(toggleNode, "Text", {0.55f, 0.5f}, {420, 72}), "Videos de los desafíos", 30);

  auto* intro = canvas->AddComponent<IntroScreen>();
  // Borrowed, not owned: the store belongs to this object and is null until Open has run.
  intro->store = store_.get();
  intro->videosToggle = toggle;
  // The callbacks hold this reference instead of the raw pointer and test it before each call, so
  // one that fires after the screen is destroyed does nothing.
  engine::Ref<IntroScreen> ref(intro);
  // The new value is dropped here; the screen can read it from the toggle it was given above.
  toggle->onValueChanged.AddListener([ref](bool) {
    if (ref) ref->Videos();
  });
  RoundButton(canvas, "Start", "¡Empezar!", {0.5f, 0.3f}, {320, 88}, {}, {0.98f, 0.62f, 0.18f, 1})
      ->onClick.AddListener([ref] {
        if (ref) ref->Init();
      });
  // Anchored to a corner, with the offset of -20 and 20 moving the button inwards from both edges.
  RoundButton(canvas, "Reset", "Borrar todo", {1.0f, 0.0f}, {220, 64}, {-20, 20}, {0.9f, 0.33f, 0.3f, 1})
      ->onClick.AddListener([ref] {
        if (ref) ref->Reset();
      });
}

void AppScenes::BuildSplash(engine::Engine& engine) {
  BuildOverlays(engine);
  Camera(engine);
  // The app state is built before the Splash component is added, so Data and its managers already
  // exist when the splash starts.
  BuildAppState(engine);
  engine::Node* canvas = ScreenCanvas(engine, "Splash");
  Backdrop(canvas, "Backgrounds/beach");
  auto* splash = canvas->AddComponent<Splash>();
  engine::Node* tap = UiNode(canvas, "Tap");
  // Fully transparent but stretched over the canvas, so a tap anywhere reaches the button. The
  // labels added after it ignore the pointer and do not block it.
  tap->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0};
  engine::Ref<Splash> ref(splash);
  tap->AddComponent<engine::Button>()->onClick.AddListener([ref] {
    if (ref) ref->Init();
  });
  Label(Pinned(canvas, "Title", {0.5f, 0.6f}, {900, 140}), "Historias", 96);
  Label(Pinned(canvas, "Hint", {0.5f, 0.3f}, {900, 80}), "Tocá la pantalla para empezar", 36);
}

Data* AppScenes::BuildAppState(engine::Engine& engine) {
  engine::Node* node = engine.CreateNode("AppState");
  Data::Config config;
  config.RESET = reset_;
  config.reloadLocal = reloadLocal_;
  config.store = store_.get();
  // The config has to be complete by now, because it is handed over as the component is created.
  Data* data = node->AddComponent<Data>(config);
  // A second app state removes itself at creation; the first one keeps its managers.
  if (!data->IsAlive()) return Data::Instance();

  // Settings load first because the default theme id is copied from them into the scenes data
  // further down.
  data->settings = node->AddComponent<Settings>();
  data->settings->LoadFrom(options_.root / "config" / "settings.json");
  data->menuData = node->AddComponent<MenuData>();
  data->menuData->LoadFrom(options_.assets / "data" / "menus.json");
  data->items = node->AddComponent<Items>();
  data->items->LoadConfigured(options_.assets / "data");
  // The shipped props and backgrounds until the backend's catalogue answers (it calls the same
  // AddItems again with prices and switched-off catalogues).
  data->items->AddShippedItems(options_.assets / "data" / "catalogue.json");
  // With reloadLocal set the customizer loads from the assets folder given in the options;
  // otherwise it uses its shipped data.
  data->customizer = node->AddComponent<Customizer>();
  if (data->reloadLocal)
    data->customizer->ReloadLocal(options_.assets);
  else
    data->customizer->LoadShipped();
  data->scenesData = node->AddComponent<ScenesData>();
  data->scenesData->store = store_.get();
  data->scenesData->dataFolder = options_.dataDir;
  data->scenesData->defaultThemeId = data->settings->defaultThemeId;
  // Installers run last, so they find every manager above already set in Data. They are not
  // reached when an earlier app state was kept, so building the splash again does not install them
  // twice.
  for (const auto& install : installers_)
    if (install) install(*node, *data);
  return data;
}
