#include "wiring/app_scenes.h"

#include "app/data.h"
#include "app/shell_scenes.h"
#include "backend/backend_managers.h"
#include "community/install.h"
#include "community/panel_scenes.h"
#include "customization/customization_managers.h"
#include "customization/customizer.h"
#include "dev/dev_scenes.h"
#include "economy/economy_managers.h"
#include "editor/film_maker_scene.h"
#include "editor/stage_scenes.h"
#include "engine/engine.h"
#include "film/film_managers.h"
#include "menus/menu_overlays.h"
#include "menus/menu_scenes.h"
#include "platform/data_folder.h"
#include "platform/device_id.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "menus/main_menu.h"
#include "playback/movement_manager.h"
#include "playback/media_services.h"
#include "playback/video_manager.h"
#include "playback/player_screen.h"

AppScenes::AppScenes(AppSceneOptions options) : options_(std::move(options)) {
  paths_ = options_;
  std::string error;
  std::optional<platform::Json> json;
  if (auto text = platform::ReadFile(options_.root / "config" / "settings.json", &error)) json = platform::ParseJson(*text);
  const platform::Json empty = platform::Json::object();
  const platform::Json& j = json && json->is_object() ? *json : empty;
  startOnIntro_ = options_.startOnIntro.value_or(platform::GetBool(j, "startOnIntro", true));
  reset_ = options_.reset.value_or(platform::GetBool(j, "reset", false));
  reloadLocal_ = options_.reloadLocal.value_or(platform::GetBool(j, "reloadLocal", false));
}

AppScenes::~AppScenes() = default;

bool AppScenes::Open(std::string* error) {
  platform::DataFolder folder(options_.dataDir);
  if (!folder.Ensure(error)) return false;
  store_ = std::make_unique<platform::SettingsStore>(options_.dataDir / "settings.db");
  if (!store_->Readable()) {
    if (error) *error = store_->LastError();
    store_.reset();
    return false;
  }
  if (!store_->Writable()) platform::Log::Warning("AppScenes: the settings store is read-only: " + store_->LastError());
  deviceId_ = platform::DeviceId::Get(folder);
  return true;
}

namespace {

void AttachChallengeVideo(engine::Engine& engine, MediaServices& media, bool headless) {
  MainMenu* menu = engine.FindComponent<MainMenu>(true);
  engine::Node* box = engine.FindRecursive("Video");
  if (!menu || !box) return;
  // Scripted and headless runs step a manual clock: the video follows it frame by frame, so its
  // end (which opens the stories) falls on the same step every run.
  VideoManager* video = media.BuildChallengeVideo(box, 760, 400, headless, engine.GetManualClock() != nullptr);
  menu->playVideo = [box, video] {
    box->SetActive(true);
    video->LoadAndPlay();
  };
  menu->pauseVideo = [box, video] {
    video->Pause();
    box->SetActive(false);
  };
}

}  // namespace

SceneKit AppScenes::Kit() {
  SceneKit kit;
  kit.overlays = [this](engine::Engine& e) { return BuildOverlays(e); };
  kit.appState = [this](engine::Engine& e) { return BuildAppState(e); };
  kit.store = store_.get();
  return kit;
}

std::optional<std::string> AppScenes::Register(engine::Engine& engine, std::string* error) {
  engine::SceneManager& scenes = engine.Scenes();
  if (!media_) media_ = MediaServices::Open(paths_.assets, options_.headless);
  media_->SetVideoService(backend_.videoServiceBase, backend_.videoKey);
  const SceneKit kit = Kit();
  RegisterShellScenes(scenes, kit);
  // The film maker and the player, with the shared overlays first.
  StageScenes::RegisterFromKit(scenes, kit, AddMovement, [](engine::Engine& e) { BuildPlayerScreen(e); },
                        [](engine::Engine& e) { MenuScenes::BuildFilmMakerMenus(e); });
  MenuScenes::Register(scenes, kit.overlays);  // "Login", "UserScreen"
  // The main panel plays the selected challenge's video in the menu's video area.
  scenes.AddLoadedHook([this, &engine](const std::string& name) {
    if (name == "MainMenu" && media_) AttachChallengeVideo(engine, *media_, options_.headless);
  });
  RegisterDevScenes(scenes);
  // Each community panel can be shown alone, on the app state it works on.
  RegisterCommunityPanelScenes(scenes, [kit](engine::Engine& e) {
    kit.overlays(e);
    if (!Data::Instance()) kit.appState(e);
  });
  for (const char* name : kAppScenes)
    if (!scenes.Has(name))
      scenes.Register(name, [kit, n = std::string(name)](engine::Engine& e) { BuildPlaceholder(e, kit, n); });
  if (!scenes.RefusedNames().empty()) {
    if (error) {
      *error = "scene registered twice:";
      for (const auto& name : scenes.RefusedNames()) *error += " " + name;
    }
    return std::nullopt;
  }
  return std::string(startOnIntro_ ? kIntroScene : kSplashScene);
}

engine::Node* AppScenes::BuildOverlays(engine::Engine& engine) const {
  engine::Node* root = BuildShellOverlays(engine);
  BuildMenuOverlays(engine, *root);  // the simple popup and the parental gate
  FilmMakerScene::BuildSharedPanels(engine, *root);  // the text and yes/no panels
  if (media_) media_->BuildOverlays(engine, *root);  // share panel and popup, photo, export
  BuildEconomyOverlays(engine, *root);  // the market, the coin counter, the purchase dialog
  for (const auto& build : overlayBuilders_)
    if (build) build(engine, *root);
  return root;
}

Data* AppScenes::BuildAppState(engine::Engine& engine) {
  engine::Node* node = engine.CreateNode("AppState");
  Data::Config config;
  config.RESET = reset_;
  config.reloadLocal = reloadLocal_;
  config.store = store_.get();
  Data* data = node->AddComponent<Data>(config);
  // A second app state removes itself at creation; the first one keeps its managers.
  if (!data->IsAlive()) return Data::Instance();

  // Each subsystem puts its own managers on the app state, lower layers first.
  InstallShellManagers(*node, *data, paths_);
  InstallEconomyManagers(*node, *data, paths_);
  InstallCustomizationManagers(*node, *data, paths_);
  InstallFilmManagers(*node, *data, paths_, backend_.defaultThemeId);
  if (media_) media_->InstallManagers(*node);  // music and interface sounds
  InstallBackendManagers(*node, *data, backend_, deviceId_, paths_.dataDir);
  InstallCommunityManagers(*node, *data, backend_);
  ConnectAssetPacks(*data->bundlesManager, *data->customizer);
  // The inventory's move at sign-in, the lists rebuilt when a pack loads, garment palettes.
  ConnectEconomy(*data, [customizer = data->customizer](const ItemData& item) {
    for (const auto& piece : customizer->GetAllDataOf(item.partName, item.id, item.sex))
      if (piece && piece->colorPallete != "notint") return piece->colorPallete;
    return std::string();
  });
  for (const auto& install : installers_)
    if (install) install(*node, *data);
  return data;
}
