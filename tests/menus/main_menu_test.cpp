// The main menu's panel switching, its buttons, the side menu and the hamburger button on the
// headless engine, with a real app state (settings store in a temp folder) and the bus.
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "app/data.h"
#include "app/events.h"
#include "backend/user_data.h"
#include "engine/scene_manager.h"
#include "engine/ui_text.h"
#include "community/themes_manager.h"
#include "community/themes_ui.h"
#include "community/winners_ui.h"
#include "editor/stage_scenes.h"
#include "film/scenes_data.h"
#include "menus/login_screens.h"
#include "kit_fixture.h"
#include "menus/main_menu.h"
#include "menus/menu_scenes.h"
#include "platform/settings_store.h"

namespace {

using S = Data::MainMenuStates;

// Gives the label used in the "state X" log entries and in the failure traces. The tests compare
// whole log strings, so a label changed here has to change in their expected lists too. A value
// outside the cases gives "?".
const char* Name(S s) {
  switch (s) {
    case S::MAIN: return "MAIN";
    case S::ALL_STORIES: return "ALL_STORIES";
    case S::MY_SOTIRES: return "MY_SOTIRES";
    case S::NONE: return "NONE";
    case S::THEMES: return "THEMES";
    case S::MIREL_LIKED: return "MIREL_LIKED";
  }
  return "?";
}

// Writes down, in order, what the menu does: its hooks and the bus events it raises.
class MainMenuTest : public KitTest {
 protected:
  // The store is made first because Data, UserData and ScenesData are handed its raw pointer. Some
  // tests compare the whole log without clearing it, so nothing in this set-up, its closing Step()
  // included, may raise an event that is logged.
  void SetUp() override {
    KitTest::SetUp();
    store = std::make_unique<platform::SettingsStore>(dir.path() / "settings.db");
    engine::Node* state = engine->CreateNode("AppState");
    // Tests change scene while data, user and films are still held as raw pointers, so the node
    // carrying them must outlive a scene change.
    state->SetPersistent(true);
    Data::Config config;
    config.store = store.get();
    data = state->AddComponent<Data>(config);
    // One component under two names: a test edits the account through user, and code that goes
    // through data->userData sees the same change.
    data->userData = user = state->AddComponent<UserData>(store.get(), "0123456789abcdef0123456789abcdef");
    data->scenesData = films = state->AddComponent<ScenesData>();
    films->store = store.get();
    films->dataFolder = dir.path();
    // Empty builders are enough here: a test can go to such a scene and read CurrentScene()
    // without its screen being built.
    for (const char* scene : {"Login", "UserScreen", "Other"})
      engine->Scenes().Register(scene, [](engine::Engine&) {});
    // Subscribed before a menu exists. The button test relies on that order: it expects "state X"
    // in the log ahead of the steps the menu takes for that state.
    Events::ChangeMainState.Add(this, "log", [this](S s) { log.push_back(std::string("state ") + Name(s)); });
    Events::OnLoading.Add(this, "log", [this](bool on) { log.push_back(on ? "loading on" : "loading off"); });
    Events::OnUiSfx.Add(this, "log", [this](UiSfxType t) { log.push_back("sfx " + std::to_string(static_cast<int>(t))); });
    Events::OnHamburgerButtonClicked.Add(this, "log", [this] { log.push_back("side menu"); });
    // The question is written down and its answer callback kept, not called, so a flow that asks
    // stops at the question.
    Events::OnConfirmationSignal.Add(this, "log", [this](const std::string& q, const Events::BoolCallback& answer) {
      log.push_back("ask " + q);
      pendingAnswer = answer;
    });
    Events::RestartGame.Add(this, "log", [this] { log.push_back("restart"); });
    Events::OnSaveScene.Add(this, "log", [this] { log.push_back("save scene"); });
    Events::OnShareToMirel.Add(this, "log", [this] { log.push_back("share"); });
    Step();
  }
  // The events are reached through Events and not through the fixture, so a listener left behind
  // would keep a dangling this into the next test. The store goes last, after the base tear-down,
  // because the components hold its raw pointer.
  void TearDown() override {
    // Only events of one type can share this braced list of pointers. These four take no
    // arguments; the others carry different ones and are removed one by one below.
    for (auto* e : {&Events::OnHamburgerButtonClicked, &Events::RestartGame, &Events::OnSaveScene, &Events::OnShareToMirel})
      e->Remove(this, "log");
    Events::ChangeMainState.Remove(this, "log");
    Events::OnLoading.Remove(this, "log");
    Events::OnUiSfx.Remove(this, "log");
    Events::OnConfirmationSignal.Remove(this, "log");
    KitTest::TearDown();
    store.reset();
  }
  // A main menu whose hooks write down their calls.
  MainMenu* Menu() {
    // The component is only wired up here, not stepped, so a caller can still set
    // data->mainMenuState before the first Step() starts the menu.
    auto* menu = canvas->CreateChild("Menu")->AddComponent<MainMenu>();
    // The inner lambda holds its own copy of the text, so a hook stays valid after Menu() has
    // returned. It also holds this, so it must not be called once the fixture is gone.
    auto hook = [this](std::string what) { return [this, what] { log.push_back(what); }; };
    menu->myStories = {hook("open my"), hook("close my")};
    menu->usersStories = {hook("open users"), hook("close users")};
    menu->themesUIManager = {hook("open themes"), hook("close themes")};
    menu->mirelLikedStories = {hook("open mirel"), hook("close mirel")};
    menu->playVideo = hook("play");
    menu->pauseVideo = hook("pause");
    menu->loadChallengeStories = hook("load page 0");
    menu->loadFavourites = hook("load favourites");
    menu->addButton = canvas->CreateChild("Add");
    menu->videoError = canvas->CreateChild("VideoError");
    return menu;
  }
  // Must build the same text as the OnUiSfx listener in SetUp(), or comparisons with logged sounds
  // fail.
  static std::string Sfx(UiSfxType t) { return "sfx " + std::to_string(static_cast<int>(t)); }
  // The whole main menu on a challenge with three winners, starting in `startState`.
  WinnersUI* MenuWithWinners(S startState);

  // Members are destroyed in reverse order, so the folder outlives the store whose file lies in
  // it.
  platform_test::TempDir dir;
  std::unique_ptr<platform::SettingsStore> store;
  Data* data = nullptr;
  UserData* user = nullptr;
  ScenesData* films = nullptr;
  std::vector<std::string> log;
  Events::BoolCallback pendingAnswer;
};

}  // namespace

TEST_F(MainMenuTest, EveryStateShowsItsPanelAndClosesTheOthers) {
  MainMenu* menu = Menu();
  // Has to be set before the Step(): the menu reads the stored state when it starts, and the log
  // expected below is the one for THEMES.
  data->mainMenuState = S::THEMES;
  Step();  // the menu shows the stored state when it starts
  EXPECT_EQ(log, (std::vector<std::string>{"loading off", "pause", "close my", "close users", "open themes", "close mirel"}));
  struct Case {
    S state;
    // The exact log, order included; a step too many fails as surely as a missing one.
    std::vector<std::string> does;
    bool addShown;
  };
  // MAIN alone plays the video and hides the add button. MIREL_LIKED opens its panel before
  // closing the others, while the other lists go through the panels in one fixed order. NONE
  // touches no panel and logs nothing, yet still shows the add button.
  const Case cases[] = {
      {S::MAIN, {"play", "close my", "close users", "close themes", "close mirel"}, false},
      {S::ALL_STORIES, {"pause", "close my", "open users", "close themes", "close mirel"}, true},
      {S::MY_SOTIRES, {"loading off", "pause", "open my", "close users", "close themes", "close mirel"}, true},
      {S::THEMES, {"loading off", "pause", "close my", "close users", "open themes", "close mirel"}, true},
      {S::MIREL_LIKED, {"pause", "open mirel", "close my", "close users", "close themes"}, true},
      {S::NONE, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.state));
    // Starts the button in the opposite of the expected state, so the check passes only if
    // ChangeMainState() really set it.
    menu->addButton->SetActive(!c.addShown);
    log.clear();
    // Called directly and not through the bus, so no "state X" entry comes before the steps.
    menu->ChangeMainState(c.state);
    EXPECT_EQ(log, c.does);
    EXPECT_EQ(menu->addButton->ActiveSelf(), c.addShown);
  }
  // It follows the bus too.
  log.clear();
  Events::ChangeMainState.Invoke(S::MIREL_LIKED);
  EXPECT_EQ(log.size(), 6u);  // the raise itself, then the five steps
  Events::OnVideoError.Invoke(true);
  EXPECT_TRUE(menu->videoError->ActiveSelf());
  Events::OnVideoError.Invoke(false);
  EXPECT_FALSE(menu->videoError->ActiveSelf());
}

TEST_F(MainMenuTest, ButtonsAskTheirSoundTheirStateAndPauseTheVideo) {
  MainMenu* menu = Menu();
  Step();
  struct Case {
    const char* name;
    // A pointer to the member function lets one loop press the different buttons.
    void (MainMenu::*press)();
    std::vector<std::string> first;  // before the state's own steps
    const char* state;
    bool pausesAfter;
  };
  const std::string click = Sfx(UiSfxType::CLICK);
  const Case cases[] = {
      {"video", &MainMenu::WatchVideo, {click}, "state MAIN", false},
      {"users", &MainMenu::UsersStories, {"load page 0", click}, "state ALL_STORIES", true},
      {"mine", &MainMenu::MyStories, {click}, "state MY_SOTIRES", true},
      {"favourites", &MainMenu::FavouritesClicked, {"loading on", "load favourites", click}, "state MIREL_LIKED", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    (menu->*c.press)();
    // Guards the indexing below: "users" has two first entries, so its log needs at least three
    // for log[2] to exist.
    ASSERT_GE(log.size(), c.first.size() + 1);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + c.first.size()), c.first);
    EXPECT_EQ(log[c.first.size()], c.state);
    // The list states log a "pause" of their own, but panel steps follow it, so only a second
    // pause after the state can come last. For "mine" the log runs: click, state, loading off,
    // pause, open my, three closes, pause. "video" ends on "close mirel".
    EXPECT_EQ(log.back() == "pause", c.pausesAfter);
  }
}

TEST_F(MainMenuTest, SideMenuNamesTheAccountAndItsEntriesSwitchAndClose) {
  MenuScenes::BuildSideMenu(canvas);
  Step();
  auto* side = engine->FindComponent<MenuHamburguer>(true);
  ASSERT_NE(side, nullptr);
  EXPECT_FALSE(side->IsOpen());
  Events::OnHamburgerButtonClicked.Invoke();
  EXPECT_TRUE(side->IsOpen());
  EXPECT_EQ(side->registerButtonField->text, "REGISTRATE!");
  side->SetOff();
  // Changed while the menu is closed: the label must be worked out again at the next opening, not
  // kept from the first.
  user->userDataInDatabase.uid = "uid-sofia";
  user->userDataInDatabase.username = "Sofía";
  Events::OnHamburgerButtonClicked.Invoke();
  EXPECT_EQ(side->registerButtonField->text, "Sofía");

  struct Case {
    const char* entry;
    const char* state;
  };
  // The "AllStories" entry leads to THEMES, the list of challenges, and not to the ALL_STORIES
  // state.
  for (const Case& c : {Case{"MainMenu", "state MAIN"}, Case{"AllStories", "state THEMES"}, Case{"MyStories", "state MY_SOTIRES"}}) {
    SCOPED_TRACE(c.entry);
    // A tapped entry closes the menu, so it is opened again on each pass. The log is cleared
    // afterwards to drop the opening's own "side menu" entry.
    Events::OnHamburgerButtonClicked.Invoke();
    Step();
    log.clear();
    Tap(Centre(side->panel->FindRecursive(c.entry)));
    EXPECT_NE(std::find(log.begin(), log.end(), c.state), log.end());
    EXPECT_EQ(log.back(), Sfx(UiSfxType::CLOSE));
    EXPECT_FALSE(side->IsOpen());
  }
  // The account entry: the account screen when signed in, the login otherwise.
  side->Register();
  Step();
  // The uid set earlier is still there, so this checks the signed-in way; "Login" is registered as
  // well and would show up here if the wrong one were taken.
  EXPECT_EQ(engine->Scenes().CurrentScene(), "UserScreen");
}

TEST_F(MainMenuTest, HamburgerOpensTheSideMenuOutsideTheFilmMakerAndOnAnEmptyFilm) {
  MenuScenes::BuildHamburgerButton(canvas);
  Step();
  auto* hamburger = engine->FindComponent<HamburgerButton>(true);
  // No level name and no film have been set by this point. The log must hold the side menu entry
  // and nothing else, so a question asked here would fail the test.
  hamburger->OnClicked();
  EXPECT_EQ(log, std::vector<std::string>{"side menu"});
}

TEST_F(MainMenuTest, HamburgerNoDropsTheFilmAndShowsMyStoriesAndASignedOutYesShares) {
  MenuScenes::BuildHamburgerButton(canvas);
  Step();
  auto* hamburger = engine->FindComponent<HamburgerButton>(true);
  // The answer is given straight to OnConfirm(), without the question being raised. On a no, the
  // restart must come before the change to MY_SOTIRES.
  hamburger->OnConfirm(false);
  EXPECT_EQ(log, (std::vector<std::string>{"restart", "state MY_SOTIRES"}));
  log.clear();
  // No uid has been set, so the user counts as signed out. The log must hold no state change: the
  // scene is saved and the share asked for, but the menu does not move on by itself.
  hamburger->OnConfirm(true);
  EXPECT_EQ(log, (std::vector<std::string>{"save scene", "share"}));  // the share popup decides where it goes
}

// The winners stand beside the challenge's video only: over a list they would cover its
// buttons, "Nueva historia" of "Mis historias" among them. The video's hooks are replaced, as
// the app's video does, so the winners have to follow the menu's state on their own.
WinnersUI* MainMenuTest::MenuWithWinners(S startState) {
  // The challenge, its winners and the starting state are all in place before BuildMainMenu(), so
  // the menu finds them when it starts. The returned component belongs to the built scene, not to
  // the caller.
  auto* themes = data->GetNode()->AddComponent<ThemesManager>();
  data->themesManager = themes;
  auto theme = std::make_shared<ThemesManager::Theme>();
  theme->id = "-ConGanadores";
  theme->winners = std::vector<ThemesManager::Winner>{{"u1", "f1"}, {"u2", "f2"}, {"u3", "f3"}};
  themes->themes = {theme};
  themes->selectedTheme = theme;
  data->levelName = "MainMenu";
  data->mainMenuState = startState;
  MainMenu* menu = MenuScenes::BuildMainMenu(*engine);
  menu->playVideo = [] {};
  menu->pauseVideo = [] {};
  Step(2);
  return engine->FindComponent<WinnersUI>(true);
}

TEST_F(MainMenuTest, TheWinnersShowOnlyOnTheMainPanel) {
  WinnersUI* winners = MenuWithWinners(S::MAIN);
  ASSERT_NE(winners, nullptr);
  EXPECT_TRUE(winners->panel->ActiveInHierarchy());
  EXPECT_EQ(winners->field->text, "GANADORES!");
  // Each pass ends back on MAIN with the winners showing, so the next state has something to hide.
  for (S state : {S::MY_SOTIRES, S::ALL_STORIES, S::THEMES, S::MIREL_LIKED}) {
    SCOPED_TRACE(Name(state));
    Events::ChangeMainState.Invoke(state);
    Events::OnLoading.Invoke(false);  // as a list's answer hides the loading display
    Step();
    EXPECT_FALSE(winners->panel->ActiveInHierarchy());
    Events::ChangeMainState.Invoke(S::MAIN);
    Step();
    EXPECT_TRUE(winners->panel->ActiveInHierarchy());
  }
}

TEST_F(MainMenuTest, ClosingTheChallengeListGoesBackToTheMainPanel) {
  WinnersUI* winners = MenuWithWinners(S::MAIN);
  ASSERT_NE(winners, nullptr);
  Events::ChangeMainState.Invoke(S::THEMES);
  Step();
  auto* list = engine->FindComponent<ThemesUIManager>(true);
  ASSERT_NE(list, nullptr);
  // Searched under the list's own node, so a "Close" belonging to another panel cannot be picked
  // up.
  engine::Node* close = list->GetNode()->FindRecursive("Close");
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(close->ActiveInHierarchy());
  // Drops the entries of opening the list, so "state MAIN" can only come from the tap.
  log.clear();
  Tap(Centre(close));
  Step();
  EXPECT_NE(std::find(log.begin(), log.end(), "state MAIN"), log.end());
  EXPECT_EQ(data->mainMenuState, S::MAIN);
  EXPECT_FALSE(close->ActiveInHierarchy());
  EXPECT_TRUE(winners->panel->ActiveInHierarchy());
}

TEST_F(MainMenuTest, AMenuOpenedOnMyStoriesHidesTheWinnersAndNewStoryAnswersATap) {
  WinnersUI* winners = MenuWithWinners(S::MY_SOTIRES);
  ASSERT_NE(winners, nullptr);
  Events::OnLoading.Invoke(false);
  Step();
  EXPECT_FALSE(winners->panel->ActiveInHierarchy());
  // The story's name is asked for (or first, whether to make a first story).
  std::vector<std::string> asked;
  // The listener writes to a local vector by reference, so it must be removed before the test
  // returns. Its own key "asked" keeps that removal apart from the fixture's "log" listeners.
  Events::OnInputFieldAction.Add(this, "asked", [&](const std::string& title, const std::string&,
                                                    const Events::StringCallback&) { asked.push_back(title); });
  log.clear();
  Tap(Centre(engine->FindRecursive("NewStory")));
  Events::OnInputFieldAction.Remove(this, "asked");
  const bool firstAsked = std::find(log.begin(), log.end(), "ask ¿Querés crear tu primer historia?") != log.end();
  // Either outcome passes: the first-story question, seen in the log, or exactly one request for a
  // name.
  EXPECT_TRUE(firstAsked || asked == std::vector<std::string>{"Nombre de la historia"});
}

// After a sign-in the main menu opens on the challenge every start selects, the newest (whose
// video it plays), also when the child had picked another one: a restart changes nothing.
TEST_F(MainMenuTest, SignInSelectsTheChallengeAStartSelects) {
  auto* themes = data->GetNode()->AddComponent<ThemesManager>();
  data->themesManager = themes;
  themes->defaultThemeId = "-Default";
  RegisterScreen* form = MenuScenes::BuildLogin(*engine);
  // As the backend lists them: oldest first.
  for (const auto& ids : {std::vector<std::string>{"-Default", "-Old", "-New"}, std::vector<std::string>{"-Old", "-New"},
                          std::vector<std::string>{"-Default"}}) {
    SCOPED_TRACE(ids.size());
    std::vector<FirebaseAuthManager::ThemeRecord> records;
    for (const auto& id : ids) {
      FirebaseAuthManager::ThemeRecord r;
      r.id = id;
      r.name = "Desafío " + id;
      records.push_back(r);
    }
    themes->OnThemesLoadedFromServer(&records, true);
    ASSERT_NE(themes->selectedTheme, nullptr);
    // Copied as a string because selectedTheme moves on in the next line.
    const std::string started = themes->selectedTheme->id;  // what a start (or a restart) selects
    themes->SelectATheme(ids.size() > 1 ? ids[1] : ids[0]);  // the child looks at an older one
    // With three challenges the start selects "-New", the child moves to "-Old", and LoadGame()
    // must bring back "-New".
    form->LoadGame();
    ASSERT_NE(themes->selectedTheme, nullptr);
    EXPECT_EQ(themes->selectedTheme->id, started);
    // The newest is the last listed: "-New" even when the default is in the list, and "-Default"
    // only when it stands alone.
    EXPECT_EQ(started, ids.back());
  }
}

// The film maker carries the hamburger and the side menu above its editor.
TEST_F(MainMenuTest, TheFilmMakerCarriesTheHamburgerAndTheSideMenu) {
  engine::SceneManager& scenes = engine->Scenes();
  // The last callback is what puts the hamburger and the side menu into the scene, so it must be
  // registered before "Game" is loaded.
  StageScenes::Register(scenes, {}, {}, {}, [](engine::Engine& e) { MenuScenes::BuildFilmMakerMenus(e); });
  scenes.LoadScene("Game");
  Step(2);
  ASSERT_EQ(scenes.CurrentScene(), "Game");
  EXPECT_NE(engine->FindComponent<HamburgerButton>(true), nullptr);
  auto* side = engine->FindComponent<MenuHamburguer>(true);
  ASSERT_NE(side, nullptr);
  EXPECT_FALSE(side->IsOpen());
}
