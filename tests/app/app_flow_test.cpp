#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "wiring/app_scenes.h"
#include "app/data.h"
#include "app/events.h"
#include "app/intro_screen.h"
#include "app/loading.h"
#include "app/settings.h"
#include "app/splash.h"
#include "backend/cache.h"
#include "economy/items.h"
#include "economy/ui_market.h"
#include "engine/engine.h"
#include "engine/ui_button.h"
#include "film/scenes_data.h"
#include "platform/settings_store.h"
#include "menus/ui_simple_popup.h"
#include "ui/dialogs.h"

namespace {

const std::filesystem::path kRoot(HISTORIAS_ROOT);
const char* const kUnsharedTheme = "-TheUnsharedFilms";

// The real scene table on a headless engine with a manual clock, and a real settings store in
// a temporary data folder. Listens to the bus like a user would watch the screen.
class AppFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "historias-app-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    dir = pattern;
    Events::OnSimplePopup.Add(this, "popup", [this](const std::string& t, const std::string& text) { popups.push_back(t + "|" + text); });
    Events::ChangeMainState.Add(this, "state", [this](Data::MainMenuStates s) { states.push_back(s); });
    Events::OnSceneChange.Add(this, "scene", [this](const std::string& s) {
      // Receivers run while the old scene still stands.
      sceneChanges.push_back(s + "<-" + engine->Scenes().CurrentScene());
    });
  }
  void TearDown() override {
    engine.reset();
    scenes.reset();
    Events::OnSimplePopup.Remove(this, "popup");
    Events::ChangeMainState.Remove(this, "state");
    Events::OnSceneChange.Remove(this, "scene");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void Start(AppSceneOptions extra = {}) {
    extra.root = kRoot;
    extra.assets = kRoot / "assets";
    extra.dataDir = dir / "data";
    scenes = std::make_unique<AppScenes>(extra);
    ASSERT_TRUE(scenes->Open());
    // No backend address: every request fails at once, without leaving the machine.
    BackendConfig backend;
    backend.defaultThemeId = kUnsharedTheme;
    scenes->SetBackend(backend);
    engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    auto table = scenes->Register(*engine);
    ASSERT_TRUE(table);
    start = *table;
  }
  void Load(const std::string& name) {
    engine->Scenes().LoadScene(name);
    Frame();  // built at the end of this frame
    Frame();  // started in this one
  }
  void Frame(double seconds = 0.02) { engine->Step(seconds); }
  void RunFor(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.5) Frame(0.5);
  }
  bool OverlayShown() const {
    engine::Node* n = engine->FindRecursive("LoadingOverlay");
    return n && n->ActiveSelf();
  }

  std::filesystem::path dir;
  std::unique_ptr<AppScenes> scenes;
  std::unique_ptr<engine::Engine> engine;
  std::string start;
  std::vector<std::string> popups;
  std::vector<Data::MainMenuStates> states;
  std::vector<std::string> sceneChanges;
};

const char* kOps = "Ops!|Algo anduvo mal en la conexión...";

}  // namespace

TEST_F(AppFlowTest, StartsOnTheIntroOrOnSplashAsConfigured) {
  Start();
  EXPECT_EQ(start, "Intro");
  AppSceneOptions splashFirst;
  splashFirst.startOnIntro = false;
  Start(splashFirst);
  EXPECT_EQ(start, "Splash");
}

TEST_F(AppFlowTest, EveryScenePutsUpOneLoadingOverlay) {
  Start();
  for (const char* name : {"Intro", "Splash", "MainMenu", "Game", "Player"}) {  // the menus check theirs
    Load(name);
    EXPECT_EQ(engine->Scenes().CurrentScene(), name);
    EXPECT_EQ(engine->FindComponents<Loading>(true).size(), 1u) << name;
  }
  // The app state came with Splash and stayed through every load.
  ASSERT_TRUE(Data::Instance());
  EXPECT_EQ(engine->FindComponents<Data>(true).size(), 1u);
}

// A question raised anywhere opens one panel: a second one left behind would ask again after
// the answer and run the asker's handler twice.
TEST_F(AppFlowTest, EverySceneAsksAQuestionOnceWithOnePanel) {
  Start();
  for (const char* name : AppScenes::kAppScenes) {
    Load(name);
    int answers = 0;
    Events::OnConfirmationSignal.Invoke("¿Seguimos?", [&answers](bool) { ++answers; });
    std::vector<ui::YesNoPanel*> open;
    for (ui::YesNoPanel* panel : engine->FindComponents<ui::YesNoPanel>(true))
      if (panel->IsOpen()) open.push_back(panel);
    ASSERT_EQ(open.size(), 1u) << name;
    open[0]->Answer(false);
    EXPECT_EQ(answers, 1) << name;
    for (ui::YesNoPanel* panel : engine->FindComponents<ui::YesNoPanel>(true)) EXPECT_FALSE(panel->IsOpen()) << name;
  }
}

TEST_F(AppFlowTest, WatchdogReportsAt10sAndGoesToTheMainMenuAt13s) {
  Start();
  // A scene without an app state stays put when asked for the main menu, so the overlay it
  // showed can be checked afterwards (the film maker opened on its own brings one up).
  Load("Player");
  Events::OnLoading.Invoke(true);
  EXPECT_TRUE(OverlayShown());
  RunFor(9.5);
  EXPECT_TRUE(popups.empty());
  RunFor(1.0);
  EXPECT_EQ(popups, std::vector<std::string>{kOps});
  EXPECT_TRUE(states.empty());
  RunFor(3.0);
  EXPECT_EQ(states, std::vector<Data::MainMenuStates>{Data::MainMenuStates::MAIN});
  EXPECT_TRUE(OverlayShown());  // only a later OnLoading(false) hides it
  Events::OnLoading.Invoke(false);
  EXPECT_FALSE(OverlayShown());
}

TEST_F(AppFlowTest, FalseCancelsEveryPendingFiring) {
  Start();
  Load("Game");
  Events::OnLoading.Invoke(true);
  Events::OnLoading.Invoke(true);
  Events::OnLoading.Invoke(false);
  EXPECT_FALSE(OverlayShown());
  RunFor(20);
  EXPECT_TRUE(popups.empty());
  EXPECT_TRUE(states.empty());
  // Two raises with true arm two firings.
  Events::OnLoading.Invoke(true);
  Frame();
  Events::OnLoading.Invoke(true);
  RunFor(11);
  EXPECT_EQ(popups.size(), 2u);
  // A false between the warning and its follow-up cancels the follow-up too.
  Events::OnLoading.Invoke(false);
  RunFor(5);
  EXPECT_TRUE(states.empty());
}

TEST_F(AppFlowTest, SplashWaitsForTheChallengesThenATapGoesToTheMainMenu) {
  Start();
  Load("Splash");
  EXPECT_TRUE(OverlayShown());
  Events::OnThemesLoadedComplete.Invoke();
  EXPECT_FALSE(OverlayShown());
  Data* data = Data::Instance();
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->GetNode()->IsPersistent());
  ASSERT_TRUE(data->scenesData && data->items && data->customizer && data->settings && data->menuData);
  EXPECT_EQ(data->items->actions.size(), 25u);
  // Set once, from the backend settings.
  EXPECT_EQ(data->scenesData->defaultThemeId, kUnsharedTheme);
  // The tap: the full-screen button.
  engine->FindComponent<Splash>()->Init();
  EXPECT_EQ(sceneChanges, std::vector<std::string>{"MainMenu<-Splash"});
  Frame();
  EXPECT_EQ(engine->Scenes().CurrentScene(), "MainMenu");
  EXPECT_EQ(Data::Instance(), data);
  EXPECT_EQ(data->levelName, "MainMenu");
}

TEST_F(AppFlowTest, ChangeMainStateNavigatesFromOtherScenesOnly) {
  Start();
  Load("Splash");
  Data* data = Data::Instance();
  ASSERT_TRUE(data);
  // Not yet loaded through LoadLevel: a state change from Splash goes to the main menu.
  data->LoadLevel("Game");
  Frame();
  ASSERT_EQ(engine->Scenes().CurrentScene(), "Game");
  sceneChanges.clear();

  Events::ChangeMainState.Invoke(Data::MainMenuStates::NONE);
  Frame();
  EXPECT_EQ(engine->Scenes().CurrentScene(), "Game");
  EXPECT_EQ(data->mainMenuState, Data::MainMenuStates::NONE);

  Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES);
  EXPECT_EQ(engine->Scenes().CurrentScene(), "Game");  // at the end of the frame
  Frame();
  EXPECT_EQ(engine->Scenes().CurrentScene(), "MainMenu");
  EXPECT_EQ(data->mainMenuState, Data::MainMenuStates::MY_SOTIRES);

  Events::ChangeMainState.Invoke(Data::MainMenuStates::MAIN);
  Frame();
  EXPECT_EQ(sceneChanges, std::vector<std::string>{"MainMenu<-Game"});  // no reload
  EXPECT_EQ(data->mainMenuState, Data::MainMenuStates::MAIN);
}

TEST_F(AppFlowTest, FocusTimeOutRefreshesAndLeavesAllButTheFilmMaker) {
  Start();
  Load("Splash");
  Data* data = Data::Instance();
  ASSERT_TRUE(data);
  ASSERT_TRUE(data->cache);
  const struct {
    const char* scene;
    double away;
    bool refreshed;
    bool toMain;
  } cases[] = {
      {"Player", 21600.0 - 1.0, false, false},
      {"Player", 21601.0, true, true},
      {"Game", 21601.0, true, false},
  };
  for (const auto& c : cases) {
    data->LoadLevel(c.scene);
    Frame();
    // A challenge page the app has cached: the refresh the app registers empties the cache.
    data->cache->AddToThemeFilmsDataToCache("-Theme", std::make_shared<ScenesData::FilmList>(), ShowType::BEST, 0);
    states.clear();
    engine->NotifyFocus(false);
    Frame(c.away);
    engine->NotifyFocus(true);
    EXPECT_EQ(!data->cache->ThemeContainsPageId("-Theme", ShowType::BEST, 0), c.refreshed) << c.scene << " " << c.away;
    EXPECT_EQ(states.size(), c.toMain ? 1u : 0u) << c.scene << " " << c.away;
  }
}

TEST_F(AppFlowTest, ASecondAppStateNeverWipesTheStore) {
  AppSceneOptions resetting;
  resetting.reset = true;
  Start(resetting);
  Load("Splash");  // the first app state empties the store, as configured
  Data* first = Data::Instance();
  ASSERT_TRUE(first);
  scenes->Store()->SetString("Films_ids", "5#0#Mi historia#1|");
  Load("Splash");  // a second app state, RESET set as well
  EXPECT_EQ(Data::Instance(), first);
  EXPECT_EQ(engine->FindComponents<Data>(true).size(), 1u);
  EXPECT_EQ(scenes->Store()->GetString("Films_ids"), "5#0#Mi historia#1|");
}

TEST_F(AppFlowTest, IntroStoresTheVideosChoice) {
  Start();
  scenes->Store()->SetInt("videos", 1);
  Load("Intro");
  auto* intro = engine->FindComponent<IntroScreen>();
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->videosID, 1);
  EXPECT_FALSE(intro->videosToggle->IsOn());
  intro->Init();
  Frame();
  Frame();
  ASSERT_EQ(engine->Scenes().CurrentScene(), "Splash");
  ASSERT_TRUE(Data::Instance());
  EXPECT_FALSE(Data::Instance()->VIDEO_ENABLE);
  EXPECT_EQ(scenes->Store()->GetInt("videos", -1), 1);

  engine->Scenes().LoadScene("Intro");
  Frame();
  Frame();
  intro = engine->FindComponent<IntroScreen>();
  // Tapping the toggle turns videos back on.
  intro->videosToggle->SetIsOn(true);
  EXPECT_EQ(intro->videosID, 0);
  EXPECT_TRUE(intro->videosToggle->IsOn());
  intro->Init();
  EXPECT_EQ(scenes->Store()->GetInt("videos", -1), 0);

  scenes->Store()->SetString("Films_ids", "1#0#x#1|");
  engine->Scenes().LoadScene("Intro");
  Frame();
  Frame();
  engine->FindComponent<IntroScreen>()->Reset();
  EXPECT_FALSE(scenes->Store()->HasKey("Films_ids"));
  EXPECT_EQ(scenes->Store()->GetInt("videos", -1), 0);
}

TEST(Settings, FileValuesOverDefaults) {
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  auto* s = engine.CreateNode("s")->AddComponent<Settings>();
  EXPECT_EQ(s->initialScore, 499);
  EXPECT_FALSE(s->LoadFrom(kRoot / "config" / "missing.json"));
  EXPECT_EQ(s->maxKeyframes, 25);
  ASSERT_TRUE(s->LoadFrom(kRoot / "config" / "settings.json"));
  EXPECT_FLOAT_EQ(s->keyframe_duration, 2.0f);
  EXPECT_EQ(s->scoreAddStep, 1);
  EXPECT_EQ(s->maxFps, 60);
}

TEST_F(AppFlowTest, LaterPanelsAndManagersJoinEveryOverlayAndTheAppState) {
  Start();
  int overlays = 0, installs = 0;
  scenes->AddOverlayBuilder([&](engine::Engine&, engine::Node& root) {
    ++overlays;
    root.CreateChild("Popup");
  });
  scenes->AddManagerInstaller([&](engine::Node& node, Data& data) {
    ++installs;
    EXPECT_EQ(&data, node.GetComponent<Data>());
  });
  Load("Splash");
  Load("MainMenu");
  EXPECT_EQ(overlays, 2);
  EXPECT_EQ(installs, 1);
  EXPECT_TRUE(engine->FindRecursive("Popup"));
}

// The reward's "¡FELICITACIONES!" after an ad watched from the market stayed behind the market.
TEST_F(AppFlowTest, AMessageComesOverTheMarket) {
  Start();
  Load("Splash");
  Load("MainMenu");
  Events::OnOpenMarket.Invoke(MenuData::MenuCategories::MAIN);
  Frame();
  const auto markets = engine->FindComponents<UIMarket>(true);
  ASSERT_EQ(markets.size(), 1u);
  engine::Node* market = markets[0]->GetNode();
  ASSERT_TRUE(markets[0]->panel && markets[0]->panel->ActiveInHierarchy());
  Events::OnSimplePopup.Invoke("¡FELICITACIONES!", "Te ganaste 20 mirelotes.");
  Frame();
  const auto popups = engine->FindComponents<UISimplePopup>(true);
  ASSERT_EQ(popups.size(), 1u);
  engine::Node* popup = popups[0]->GetNode();
  ASSERT_TRUE(popup->ActiveInHierarchy());
  ASSERT_EQ(popup->Parent(), market->Parent());
  EXPECT_GT(popup->SiblingIndex(), market->SiblingIndex());
}

TEST_F(AppFlowTest, ATapAnywhereOnTheSplashScreenGoesOnOnceLoaded) {
  Start();
  Load("Splash");
  auto tap = [&] {
    engine->GetInput().InjectMouseDown({300, 500});
    Frame();
    engine->GetInput().InjectMouseUp({300, 500});
    Frame();
    Frame();
  };
  tap();  // the loading overlay takes the tap
  EXPECT_EQ(engine->Scenes().CurrentScene(), "Splash");
  Events::OnThemesLoadedComplete.Invoke();
  tap();
  EXPECT_EQ(engine->Scenes().CurrentScene(), "MainMenu");
}

TEST_F(AppFlowTest, ASceneNameRegisteredTwiceFailsTheTable) {
  AppSceneOptions options;
  options.root = kRoot;
  options.assets = kRoot / "assets";
  options.dataDir = dir / "data";
  scenes = std::make_unique<AppScenes>(options);
  ASSERT_TRUE(scenes->Open());
  engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
  engine->Scenes().Register("Game", [](engine::Engine&) {});
  std::string error;
  EXPECT_FALSE(scenes->Register(*engine, &error));
  EXPECT_NE(error.find("Game"), std::string::npos) << error;
}
