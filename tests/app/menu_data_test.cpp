/*
 * Loads menu JSON into a `MenuData` component and checks the order of the buttons before and after
 * the first engine step, then how malformed content is treated. A last test follows the
 * `UIManager` instance pointer as nodes are created and destroyed. Each test builds its own engine
 * on a manual clock.
 */
#include "app/menu_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/ui_manager.h"
#include "engine/engine.h"

namespace {
const std::filesystem::path kRoot(HISTORIAS_ROOT);
}

TEST(MenuData, ShippedMenusWithTheSceneAndAvatarMenusReversedAtStart) {
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  auto* menus = engine.CreateNode("app")->AddComponent<MenuData>();
  ASSERT_TRUE(menus->LoadFrom(kRoot / "assets" / "data" / "menus.json"));
  ASSERT_FALSE(menus->sceneMenu.empty());
  // Loading keeps the order of the file and the reversal comes with the first step, so the
  // expected actions are copied out before it.
  const auto firstScene = menus->sceneMenu.front().menuAction;
  const auto lastAvatar = menus->avatarMenu.back().menuAction;
  const auto firstMain = menus->main.front().menuAction;
  engine.Step(0.016);
  EXPECT_EQ(menus->sceneMenu.back().menuAction, firstScene);
  EXPECT_EQ(menus->avatarMenu.front().menuAction, lastAvatar);
  EXPECT_EQ(menus->main.front().menuAction, firstMain);
  // The avatar menu offers what the edit buttons ask for.
  for (auto wanted : {MenuData::MenuActions::CUSTOMIZER, MenuData::MenuActions::ACTIONS, MenuData::MenuActions::EXPRESSIONS})
    EXPECT_TRUE(std::any_of(menus->avatarMenu.begin(), menus->avatarMenu.end(),
                            [wanted](const MenuData::ButtonData& b) { return b.menuAction == wanted; }));
  EXPECT_EQ(menus->main.front().iconColor, (engine::Color{1, 1, 1, 1}));
}

TEST(MenuData, BadFilesLeaveEmptyMenusOrSkipBadButtons) {
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  auto* menus = engine.CreateNode("app")->AddComponent<MenuData>();
  const auto file = std::filesystem::temp_directory_path() / ("menus-" + std::to_string(::getpid()) + ".json");
  // Of the four `main` entries, the objects with actions 1 and 7 survive; action 42 and the bare
  // string are dropped. The result is false even though two buttons were kept.
  std::ofstream(file) << R"({"main":[{"menuAction":1,"category":0},{"menuAction":42},"x",{"menuAction":7,"iconColor":[1,0,0,1]}],
                           "sceneMenu":"nope"})";
  EXPECT_FALSE(menus->LoadFrom(file));
  ASSERT_EQ(menus->main.size(), 2u);
  EXPECT_EQ(menus->main[1].iconColor, (engine::Color{1, 0, 0, 1}));
  EXPECT_TRUE(menus->sceneMenu.empty());
  std::ofstream(file) << "{broken";
  EXPECT_FALSE(menus->LoadFrom(file));
  // A file that cannot be parsed also clears the two buttons left by the previous load.
  EXPECT_TRUE(menus->main.empty());
  std::filesystem::remove(file);
}

TEST(UIManager, EachFilmMakerSceneReplacesTheRegistration) {
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  EXPECT_EQ(UIManager::Instance(), nullptr);
  auto* first = engine.CreateNode("ui1")->AddComponent<UIManager>();
  EXPECT_EQ(UIManager::Instance(), first);
  auto* second = engine.CreateNode("ui2")->AddComponent<UIManager>();
  EXPECT_EQ(UIManager::Instance(), second);
  second->GetNode()->Destroy();
  // The pointer becomes null and does not fall back to `first`, whose node still exists.
  EXPECT_EQ(UIManager::Instance(), nullptr);
}
