// The film maker with its menus, as the app builds it: one bottom menu opens the palettes, the
// film panel and, from the edit group, the avatar's palettes; the in-game menu opens the story
// list.
#include <gtest/gtest.h>

#include "app/menu_data.h"
#include "app/settings.h"
#include "app/ui_manager.h"
#include "community/stories_ui.h"
#include "editor/film_maker_scene.h"
#include "editor/film_maker_ui.h"
#include "editor/palettes.h"
#include "editor/so_buttons.h"
#include "menus/menu_scenes.h"
#include "menus/ui_ingame_main_menu.h"
#include "menus/ui_main_menu.h"
#include "stage_fixture.h"

namespace {

using A = MenuData::MenuActions;

class FilmMakerMenus : public stage_test::StageTest {
 protected:
  Scenario* BuildScene() override {
    items->AddShippedItems(stage_test::Assets() + "/data/catalogue.json");
    engine::Node* app = Eng().FindRecursive("App");
    data->settings = app->AddComponent<Settings>();
    data->menuData = app->AddComponent<MenuData>();
    EXPECT_TRUE(data->menuData->LoadFrom(stage_test::Assets() + "/data/menus.json"));
    Scenario* stage = FilmMakerScene::Build(Eng());
    MenuScenes::BuildFilmMakerMenus(Eng());
    return stage;
  }
  void SetUp() override {
    StageTest::SetUp();
    ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    menu = ui->mainMenu;
    ASSERT_NE(menu, nullptr);
    film = ui->filmMakerUI;
    Step();
  }
  std::vector<A> Shown() const {
    std::vector<A> out;
    for (const auto& b : menu->buttons)
      if (b) out.push_back(b->data->menuAction);
    return out;
  }
  void Press(A action) {
    for (const auto& b : menu->buttons)
      if (b && b->data->menuAction == action) {
        b->Clicked();
        Step();
        return;
      }
    ADD_FAILURE() << "no button " << static_cast<int>(action);
  }
  bool FilmOpen() const { return film->panel->ActiveSelf(); }
  std::vector<bool> Open() const {
    return {ui->avatars->IsOpen(), ui->objects->IsOpen(), ui->backgrounds->IsOpen(), ui->actions->IsOpen(),
            ui->movies->panel->ActiveSelf()};
  }

  UIManager* ui = nullptr;
  UIMainMenu* menu = nullptr;
  FilmMakerUI* film = nullptr;
};

const std::vector<bool> kNone{false, false, false, false, false};

}  // namespace

TEST_F(FilmMakerMenus, OneMenuOpensThePalettesAndTheFilmPanelOnlyWhileItsCloseShows) {
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));
  EXPECT_FALSE(FilmOpen());
  EXPECT_EQ(Open(), kNone);

  Press(A::ADD);
  Press(A::CHARACTER);
  EXPECT_EQ(Open(), (std::vector<bool>{true, false, false, false, false}));
  Press(A::OBJECT);
  EXPECT_EQ(Open(), (std::vector<bool>{false, true, false, false, false}));
  Press(A::BACKGROUND);
  EXPECT_EQ(Open(), (std::vector<bool>{false, false, true, false, false}));
  // A pick closes the palette and puts the menu back on its first list.
  ui->backgrounds->container->Children()[1]->GetComponent<BGButton>()->Clicked();
  Step();
  EXPECT_EQ(objects->bgData, items->backgrounds[1]);
  EXPECT_EQ(Open(), kNone);
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));

  // The film button: the film panel, and the menu shrinks to the close button beside it.
  Press(A::HISTORIES);
  EXPECT_TRUE(FilmOpen());
  EXPECT_EQ(Shown(), std::vector<A>{A::NONE});
  // Tapping a prop on the stage closes the panels, not the film panel being worked with.
  objects->closeAllPanels();
  EXPECT_TRUE(FilmOpen());
  EXPECT_EQ(Shown(), std::vector<A>{A::NONE});
  Press(A::NONE);
  EXPECT_FALSE(FilmOpen());
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));

  // The scene menu's ADD is its market button: the market opens over the palette shown.
  Press(A::ADD);
  Press(A::OBJECT);
  Press(A::ADD);
  EXPECT_TRUE(ui->objects->IsOpen());
  EXPECT_EQ(Shown().size(), 5u);
}

TEST_F(FilmMakerMenus, TheEditGroupOpensTheAvatarMenuAndItsPalettes) {
  objects->AddSceneObject(items->avatars[1]);
  Step();
  auto* group = Eng().FindComponent<SOButtons>(true);
  Press(A::HISTORIES);
  ASSERT_TRUE(FilmOpen());

  Events::ShowSoButtons.Invoke(300, 300, 0, items->avatars[1]);
  group->EditActions();
  Step();
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::EXPRESSIONS, A::ACTIONS, A::CUSTOMIZER, A::OK}));
  EXPECT_FALSE(FilmOpen());  // the avatar's menu takes the film panel's place
  EXPECT_TRUE(ui->actions->IsOpen());
  EXPECT_EQ(ui->actions->type, UIActions::types::ACTIONS);
  EXPECT_EQ(ui->actions->EditedAvatarId(), items->avatars[1]->id);

  Press(A::EXPRESSIONS);
  EXPECT_TRUE(ui->actions->IsOpen());
  EXPECT_EQ(ui->actions->type, UIActions::types::EXPRESSIONS);
  Press(A::OK);
  EXPECT_EQ(Open(), kNone);
  EXPECT_EQ(Shown(), (std::vector<A>{A::ADD, A::HISTORIES}));
}

TEST_F(FilmMakerMenus, TheInGameMenuOpensTheStoryListAndThePanelsCloseIt) {
  auto* ingame = Eng().FindComponent<UIIngameMainMenu>(true);
  ASSERT_NE(ingame, nullptr);
  ingame->Switch();
  ingame->Load();
  Step();
  EXPECT_EQ(Open(), (std::vector<bool>{false, false, false, false, true}));
  Press(A::ADD);
  Press(A::CHARACTER);
  EXPECT_EQ(Open(), (std::vector<bool>{true, false, false, false, false}));
}
