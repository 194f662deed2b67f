// Shared set-up of the dressing suites: shipped palettes, item list and models on a headless engine.
#pragma once

#include "../platform/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "customization/avatar_customizer.h"
#include "customization/avatar_model.h"
#include "customization/colors_manager.h"
#include "customization/customizer.h"
#include "engine/engine.h"
#include "engine/resources.h"

namespace dressing_test {

inline const std::string kAssets = std::string(HISTORIAS_ROOT) + "/assets";

// A fresh private folder, removed afterwards.
using TempDir = platform_test::TempDir;

// A figure of the shipped model under a node carrying its AvatarCustomizer, as the avatar
// actor builds it; the engine has run one frame, so the customizer listens to the bus.
class DressingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Resources::Default().SetRoot(kAssets);
    app = engine.CreateNode("app");
    colors = app->AddComponent<ColorsManager>();
    ASSERT_GT(colors->LoadFolder(kAssets + "/palettes"), 0);
    customizer = app->AddComponent<Customizer>();
    customizer->LoadShipped();
  }
  void TearDown() override { engine.DestroyAll(); }

  AvatarCustomizer* MakeFigure(sexs sex, int id) {
    auto model = AvatarModel::Shipped(sex);
    EXPECT_TRUE(model);
    engine::Node* holder = engine.CreateNode("avatar" + std::to_string(id));
    if (model) model->Instantiate(engine, holder, engine::Resources::Default(), &AvatarModel::ShippedClips());
    auto* dresser = holder->AddComponent<AvatarCustomizer>();
    dresser->standaloneId = id;
    dresser->colorsManager = colors;
    dresser->data.sex = sex;
    dresser->Init();
    engine.Step(1.0 / 60.0);
    return dresser;
  }

  std::shared_ptr<PaletteData> Palette(const char* name) const {
    auto p = colors->GetPallete(name);
    EXPECT_TRUE(p) << name;
    return p;
  }

  engine::Engine engine{std::make_unique<engine::ManualClock>(1.0 / 60.0)};
  engine::Node* app = nullptr;
  ColorsManager* colors = nullptr;
  Customizer* customizer = nullptr;
};

}  // namespace dressing_test
