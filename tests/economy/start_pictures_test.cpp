// The catalogue's pictures and the start: the app state comes up with every prop and background
// record of the shipped catalogue but rasterizes none of their pictures; a palette rasterizes
// what it shows, at the size of its cells, and the stage its own at full size. The real scene
// table on a headless engine (no backend: every request fails at once).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "app/data.h"
#include "app/ui_manager.h"
#include "economy/items.h"
#include "editor/palettes.h"
#include "editor/scenario.h"
#include "editor/scene_object.h"
#include "editor/scene_objects_manager.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/node.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_image.h"
#include "wiring/app_scenes.h"

namespace {

const std::filesystem::path kRoot(HISTORIAS_ROOT);

class StartPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    AppSceneOptions options;
    options.root = kRoot;
    options.assets = kRoot / "assets";
    options.dataDir = dir.path() / "data";
    options.headless = true;
    scenes = std::make_unique<AppScenes>(options);
    ASSERT_TRUE(scenes->Open());
    scenes->SetBackend(BackendConfig{});
    engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>(1.0 / 60));
    engine->SetBackend(std::make_unique<engine::HeadlessBackend>(1280, 720));
    ASSERT_TRUE(scenes->Register(*engine));
    engine::Resources::Default().ClearCache();
  }
  void TearDown() override {
    engine.reset();
    scenes.reset();
  }
  void Show(const std::string& scene, int frames = 10) {
    engine->Scenes().LoadScene(scene);
    for (int i = 0; i < frames; ++i) engine->RunFrame();
  }
  // The catalogue's picture names that have a decoded picture now.
  std::set<std::string> Decoded() const {
    std::set<std::string> out;
    const Items& items = *Data::Instance()->items;
    for (const auto& s : items.stickers)
      if (engine::Resources::Default().Holds(s->itemName)) out.insert(s->itemName);
    for (const auto& b : items.backgrounds)
      if (engine::Resources::Default().Holds(b->itemName)) out.insert(b->itemName);
    return out;
  }

  platform_test::TempDir dir;
  std::unique_ptr<AppScenes> scenes;
  std::unique_ptr<engine::Engine> engine;
};

TEST_F(StartPictures, TheStartDecodesOnlyTheCataloguePicturesItDrawsAndAPaletteItsCellsAtTheirSize) {
  Show("Intro");
  Show("Splash");
  Show("MainMenu");
  ASSERT_TRUE(Data::Instance() && Data::Instance()->items);
  const Items& items = *Data::Instance()->items;
  ASSERT_GT(items.stickers.size(), 30u);
  ASSERT_GT(items.backgrounds.size(), 10u);
  // Only the screens' own backdrops, which they draw; no record holds a picture.
  EXPECT_EQ(Decoded(), (std::set<std::string>{"Backgrounds/beach", "Backgrounds/park"}));
  for (const auto& s : items.stickers) EXPECT_FALSE(s->icon) << s->itemName;
  for (const auto& b : items.backgrounds) EXPECT_FALSE(b->icon) << b->itemName;
  // Nor the other palettes' pictures: the actions, the faces, the preset characters' stills.
  std::vector<std::string> stills;
  for (const auto& a : items.actions) stills.push_back(a->iconPath);
  for (const auto& e : items.expressions) stills.push_back(e->iconPath);
  for (const auto& a : items.avatars) stills.push_back(a->iconPath);
  ASSERT_GT(stills.size(), 30u);
  for (const std::string& path : stills) {
    EXPECT_FALSE(path.empty());
    EXPECT_FALSE(engine::Resources::Default().Holds(path)) << path;
  }

  // The film maker: the stage draws its background at its own size.
  Show("Game");
  SceneObjectsManager* stage = Scenario::Instance() ? Scenario::Instance()->sceneObejctsManager : nullptr;
  ASSERT_TRUE(stage && stage->bgData && stage->bgData->icon);
  EXPECT_EQ(stage->bgData->icon, engine::Resources::Default().LoadTexture(stage->bgData->itemName));

  // The props palette shows a picture in every cell, rasterized no wider than the cell.
  UIManager* ui = UIManager::Instance();
  ASSERT_TRUE(ui && ui->objects);
  ui->objects->SetActive(true);
  engine->RunFrame();
  std::vector<ObjectButton*> buttons;
  for (engine::Node* n : ui->objects->container->Children())
    if (auto* b = n->GetComponent<ObjectButton>()) buttons.push_back(b);
  ASSERT_GT(buttons.size(), 30u);
  for (ObjectButton* b : buttons) {
    ASSERT_TRUE(b->image->sprite) << b->data->itemName;
    const float drawn = b->image->GetRectTransform()->ScreenRect().w;
    EXPECT_GT(drawn, 40.0f);
    EXPECT_LE(b->image->sprite->Width(), SOData::PreviewWidth(drawn) + 1) << b->data->itemName;  // +1: rounding
  }
  // What the first cell shows is a picture, not a plain fill.
  auto* backend = dynamic_cast<engine::RenderBackend*>(engine->GetBackend());
  ASSERT_TRUE(backend);
  const auto shot = backend->CaptureFrame(*engine);
  ASSERT_TRUE(shot);
  const engine::Rect cell = buttons[0]->image->GetRectTransform()->ScreenRect();
  std::set<uint32_t> colours;
  for (int y = static_cast<int>(cell.y); y < static_cast<int>(cell.y + cell.h); y += 2)
    for (int x = static_cast<int>(cell.x); x < static_cast<int>(cell.x + cell.w); x += 2) {
      const engine::Rgba8 p = shot->GetPixel(x, y);
      colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    }
  EXPECT_GT(colours.size(), 8u);
  // The palette's small pictures are not the stage's: no prop has its full-size one yet.
  for (const auto& s : items.stickers) EXPECT_FALSE(s->icon) << s->itemName;

  // The actions' palette shows theirs.
  ui->actions->SetActive(true);
  engine->RunFrame();
  size_t actions = 0;
  for (engine::Node* n : ui->actions->container->Children())
    if (auto* b = n->GetComponent<ActionButton>()) {
      EXPECT_TRUE(b->image->sprite);
      ++actions;
    }
  EXPECT_EQ(actions, items.actions.size());
  ui->actions->Close();

  // A tap puts the prop on the stage at its own size.
  ASSERT_EQ(buttons[0]->data->itemName, "objects/cat");
  buttons[0]->Clicked();
  ASSERT_EQ(stage->Count(), 1u);
  auto* sprite = stage->Objects().back()->GetNode()->GetComponentInChildren<engine::SpriteRenderer>(true);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->Sprite(), engine::Resources::Default().LoadTexture("objects/cat"));
}

}  // namespace
