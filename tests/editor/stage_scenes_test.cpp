/*
 * Builds the registered player and game scenes and checks that they are wired up, then renders a
 * stage off screen to check its drawing order. Scene loading runs the shared callback first, on a
 * world without a stage, and then the scene's own builder. The rendering test compares pixels from
 * before and after a prop is placed.
 */
#include <gtest/gtest.h>

#include "editor/inputs_manager.h"
#include "engine/camera.h"
#include "engine/scene_renderer.h"
#include "stage_fixture.h"

namespace {

class StageScenesTest : public stage_test::StageTest {};

TEST_F(StageScenesTest, RegisteredScenesBuildTheirStageAfterTheSharedPart) {
  int before = 0;
  StageScenes::Register(
      Eng().Scenes(),
      [&](engine::Engine&) {
        // Runs once for each scene loaded, so the two names below bring it to 2.
        ++before;
        EXPECT_EQ(Eng().FindComponent<Scenario>(), nullptr);  // runs first, on an emptied world
      },
      AddMovement);
  for (const char* name : {"Player", "Game"}) {
    SCOPED_TRACE(name);
    Eng().Scenes().LoadScene(name);
    Step();
    Step();
    Scenario* s = Scenario::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Eng().FindComponents<Scenario>().size(), 1u);
    EXPECT_EQ(s, Eng().FindComponent<Scenario>());  // the gone stage left the place to this one
    EXPECT_EQ(engine::Camera::Main(Eng()), s->cam);
    ASSERT_NE(s->sceneObejctsManager, nullptr);
    EXPECT_NE(s->movementManager, nullptr);
    // Touch input belongs to the game scene. The player leaves the pointer null.
    EXPECT_EQ(s->sceneObejctsManager->inputsManager != nullptr, std::string(name) == "Game");
    EXPECT_EQ(s->sceneObejctsManager->container->Position(), engine::Vec3());
  }
  EXPECT_EQ(before, 2);
}

TEST_F(StageScenesTest, APlacedPropIsDrawnInFrontOfTheBackground) {
  auto park = std::make_shared<SOBGData>();
  park->id = 1;
  park->itemName = "Backgrounds/park";
  park->SetIcon(nullptr);
  items->backgrounds.push_back(park);
  auto bg = std::make_shared<SOBGData>();
  bg->id = 1;
  Events::AddSceneObject.Invoke(bg);
  engine::Camera& cam = *scenario->cam;
  auto shot = [&] { return engine::SceneRenderer::RenderCameraToImage(Eng(), cam, 640, 360); };
  auto empty = shot();
  ASSERT_TRUE(empty);
  Events::AddSceneObject.Invoke(Prop(0, 0, "objects/house"));
  Step();
  auto withHouse = shot();
  ASSERT_TRUE(withHouse);
  // The house stands on its bottom edge: its middle is drawn, the ground under it is not.
  const engine::Vec2 middle = cam.WorldToScreen(engine::Vec2(0, 4), 640, 360);
  const engine::Vec2 below = cam.WorldToScreen(engine::Vec2(0, -2), 640, 360);
  auto px = [](const engine::Image& img, engine::Vec2 p) { return img.GetPixel(int(p.x), int(p.y)); };
  EXPECT_NE(px(*withHouse, middle), px(*empty, middle));
  EXPECT_EQ(px(*withHouse, below), px(*empty, below));
  // Without a visible background the difference at the middle would not prove that the house
  // covers anything.
  EXPECT_NE(px(*empty, middle), (engine::Rgba8{}));  // the park is there to be covered
}

}  // namespace
