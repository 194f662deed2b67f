// The film maker's bottom menu on the headless engine with the shipped button lists: the lists
// it swaps between, the selected look, the sounds and the panels it asks for.
#include <string>
#include <vector>

#include "app/data.h"
#include "app/events.h"
#include "app/settings.h"
#include "engine/ui_image.h"
#include "kit_fixture.h"
#include "engine/scene_manager.h"
#include "menus/ui_ingame_main_menu.h"
#include "menus/ui_main_menu.h"

namespace {

using A = MenuData::MenuActions;

class BottomMenuTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    engine::Node* state = engine->CreateNode("AppState");
    data = state->AddComponent<Data>(Data::Config{});
    data->settings = state->AddComponent<Settings>();
    data->menuData = lists = state->AddComponent<MenuData>();
    ASSERT_TRUE(lists->LoadFrom(std::string(HISTORIAS_ROOT) + "/assets/data/menus.json"));
    menu = BuildUIMainMenu(canvas);
    auto hook = [this](const char* what) { return [this, what] { log.push_back(what); }; };
    menu->resetPanels = hook("reset panels");
    menu->openAvatars = hook("avatars");
    menu->openObjects = hook("objects");
    menu->openBackgrounds = hook("backgrounds");
    menu->editSelectedAvatar = [this](A a) { log.push_back("edit " + std::to_string(static_cast<int>(a))); };
    Events::OnUiSfx.Add(this, "log", [this](UiSfxType t) { log.push_back("sfx " + std::to_string(static_cast<int>(t))); });
    Events::OnOpenMarket.Add(this, "log", [this](MenuData::MenuCategories c) { log.push_back("market " + std::to_string(static_cast<int>(c))); });
    Events::OnSaveScene.Add(this, "log", [this] { log.push_back("save scene"); });
    Step(2);
  }
  void TearDown() override {
    Events::OnUiSfx.Remove(this, "log");
    Events::OnOpenMarket.Remove(this, "log");
    Events::OnSaveScene.Remove(this, "log");
    KitTest::TearDown();
  }
  // The actions of the buttons shown, in order.
  std::vector<A> Shown() const {
    std::vector<A> out;
    for (const auto& b : menu->buttons)
      if (b) out.push_back(b->data->menuAction);
    return out;
  }
  MenuButton* Button(A action) const {
    for (const auto& b : menu->buttons)
      if (b && b->data->menuAction == action) return b.Get();
    return nullptr;
  }
  void Press(A action) {
    MenuButton* b = Button(action);
    ASSERT_NE(b, nullptr) << static_cast<int>(action);
    Step();  // a list built just now is laid out before it is drawn
    log.clear();
    Tap(Centre(b->GetNode()));
  }
  static std::string Sfx(UiSfxType t) { return "sfx " + std::to_string(static_cast<int>(t)); }

  Data* data = nullptr;
  MenuData* lists = nullptr;
  UIMainMenu* menu = nullptr;
  std::vector<std::string> log;
};

}  // namespace

TEST_F(BottomMenuTest, StartsOnTheMainListAndSwapsListsAsTheUserGoes) {
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));
  Press(A::ADD);  // category MAIN: the scene menu
  EXPECT_EQ(log, std::vector<std::string>{Sfx(UiSfxType::OPEN)});
  // The scene and avatar menus are laid out in the reverse of their configured order.
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::BACKGROUND, A::OBJECT, A::CHARACTER, A::NONE}));

  Press(A::CHARACTER);
  EXPECT_EQ(log, (std::vector<std::string>{Sfx(UiSfxType::CLICK), "reset panels", "avatars"}));
  EXPECT_TRUE(Button(A::CHARACTER)->IsSelected());
  EXPECT_EQ(Button(A::CHARACTER)->background->color, data->settings->button_active);
  Press(A::OBJECT);
  EXPECT_FALSE(Button(A::CHARACTER)->IsSelected());
  EXPECT_EQ(Button(A::CHARACTER)->background->color, data->settings->button_idle);

  // The market's ADD (category SCENE) opens the market and leaves the menu and its selection.
  Press(A::ADD);
  EXPECT_EQ(log, std::vector<std::string>{"market 1"});
  EXPECT_EQ(Shown().size(), 5u);
  EXPECT_TRUE(Button(A::OBJECT)->IsSelected());

  Press(A::NONE);  // the close button: back to the main list
  EXPECT_EQ(log, (std::vector<std::string>{Sfx(UiSfxType::CLOSE), "reset panels"}));
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));

  // The film button: the film panel opens with the close list, and shuts when it goes.
  bool film = false;
  menu->showFilmPanel = [&film](bool on) { film = on; };
  Press(A::HISTORIES);
  EXPECT_EQ(log, (std::vector<std::string>{Sfx(UiSfxType::PLAY), "reset panels"}));
  EXPECT_EQ(Shown(), std::vector<A>{A::NONE});
  EXPECT_TRUE(film);
  menu->CloseAll();  // a pick meanwhile: the film panel and its close stay
  EXPECT_TRUE(film);
  EXPECT_EQ(Shown(), std::vector<A>{A::NONE});
  Press(A::NONE);
  EXPECT_FALSE(film);
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));
}

TEST_F(BottomMenuTest, ASelectedAvatarsEditMenusSaveTheKeyframeFirst) {
  log.clear();
  menu->EditAvatar(A::ACTIONS);
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::EXPRESSIONS, A::ACTIONS, A::CUSTOMIZER, A::OK}));
  EXPECT_EQ(log, (std::vector<std::string>{"save scene", Sfx(UiSfxType::CLICK), "reset panels",
                                           "edit " + std::to_string(static_cast<int>(A::ACTIONS))}));
  EXPECT_TRUE(Button(A::ACTIONS)->IsSelected());
  Press(A::ADD);  // category AVATAR: the market on the avatars' things
  EXPECT_EQ(log, std::vector<std::string>{"market 2"});
  Press(A::OK);
  EXPECT_EQ(log, (std::vector<std::string>{Sfx(UiSfxType::CLICK), "reset panels", "save scene"}));
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));
}

TEST_F(BottomMenuTest, CloseAllLeavesNoButtonSelected) {
  Press(A::ADD);
  Press(A::BACKGROUND);
  ASSERT_TRUE(Button(A::BACKGROUND)->IsSelected());
  menu->CloseAll();
  for (const auto& b : menu->buttons) EXPECT_FALSE(b->IsSelected());
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));
  // The time-out closes only after OK or NONE.
  menu->EditAvatar(A::CUSTOMIZER);
  menu->ResetTimeout();
  EXPECT_EQ(Shown().size(), 5u);
  Press(A::OK);
  menu->ResetTimeout();
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));
}

TEST_F(BottomMenuTest, InGameMenuSwitchesAndEveryEntryClosesIt) {
  UIIngameMainMenu* ingame = BuildIngameMainMenu(canvas);
  int lists = 0, restarts = 0;
  ingame->openFilmList = [&] { ++lists; };
  Events::RestartGame.Add(this, "restart", [&] { ++restarts; });
  engine->Scenes().Register("MainMenu", [](engine::Engine&) {});
  Step(2);
  EXPECT_FALSE(ingame->IsOpen());
  EXPECT_FALSE(ingame->panel->ActiveSelf());
  Tap(Centre(canvas->FindRecursive("IngameMenu")));
  EXPECT_TRUE(ingame->IsOpen());
  ingame->Switch();
  EXPECT_FALSE(ingame->IsOpen());
  engine::Ref<UIIngameMainMenu> alive(ingame);
  for (const char* entry : {"Share", "Load", "Cancel"}) {
    SCOPED_TRACE(entry);
    ingame->Switch();
    Step();
    Tap(Centre(ingame->panel->FindRecursive(entry)));
    // Leaving loads the main menu at the end of the tap's frame, and the menu goes with its scene.
    if (!alive) continue;
    EXPECT_FALSE(ingame->IsOpen());
    EXPECT_FALSE(ingame->panel->ActiveSelf());
  }
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(restarts, 1);
  Step();
  EXPECT_EQ(engine->Scenes().CurrentScene(), "MainMenu");
  Events::RestartGame.Remove(this, "restart");
}
