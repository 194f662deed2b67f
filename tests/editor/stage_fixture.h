// Test fixture: a headless engine on a manual clock with the app state's lists and a real stage.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/data.h"
#include "app/events.h"
#include "customization/colors_manager.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "editor/avatar.h"
#include "editor/scenario.h"
#include "editor/scene_object.h"
#include "editor/scene_objects_manager.h"
#include "editor/stage_scenes.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"
#include "playback/movement_manager.h"
#include "records/so_data.h"

namespace stage_test {

inline std::string Assets() { return std::string(HISTORIAS_ROOT) + "/assets"; }

class StageTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    engine::Resources::Default().SetRoot(Assets());
    engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    engine::Node* app = engine_->CreateNode("App");
    data = app->AddComponent<Data>(Data::Config{});
    items = app->AddComponent<Items>();
    items->LoadConfigured(Assets() + "/data");
    customizer = app->AddComponent<Customizer>();
    customizer->LoadShipped();
    colors = app->AddComponent<ColorsManager>();
    colors->LoadFolder(Assets() + "/palettes");
    store = app->AddComponent<ScenesData>();
    data->items = items;
    data->customizer = customizer;
    data->colorsManager = colors;
    data->scenesData = store;
    scenario = BuildScene();
    AddMovement(*scenario);
    objects = scenario->sceneObejctsManager;
    Step();
  }

  void TearDown() override { engine_.reset(); }

  // The scene under test: the film maker's stage unless a suite builds more.
  virtual Scenario* BuildScene() { return StageScenes::BuildGame(*engine_); }

  void Step(double seconds = kFrame) { engine_->Step(seconds); }
  engine::Engine& Eng() { return *engine_; }

  // A film of keyframes given as texts, with keyframe `active` (from 1) active.
  void SetFilm(const std::vector<std::string>& texts, int active = 1) {
    store->scenes.clear();
    for (const auto& t : texts) {
      SceneData s;
      EXPECT_TRUE(s.Deserialize(t)) << t;
      store->scenes.push_back(s);
    }
    store->currentSceneId = active;
  }

  static std::shared_ptr<SOIconData> Prop(float x, float y, std::string name = "objects/cat", int id = 0) {
    auto p = std::make_shared<SOIconData>();
    p->itemName = std::move(name);
    p->pos = engine::Vec3(x, y, 0.0f);
    p->id = id;
    p->SetIcon(nullptr);
    return p;
  }

  // A preset character's record, placed as the avatar palette would hand it over.
  std::shared_ptr<SOAvatarData> Preset(int index, float x = 0.0f, float y = 0.0f) {
    auto a = std::make_shared<SOAvatarData>(*items->avatars.at(static_cast<size_t>(index)));
    a->pos = engine::Vec3(x, y, 0.0f);
    return a;
  }

  Avatar* AvatarWithId(int id) { return objects->GetAvatarInSceneById(id); }

  std::unique_ptr<engine::Engine> engine_;
  Data* data = nullptr;
  Items* items = nullptr;
  Customizer* customizer = nullptr;
  ColorsManager* colors = nullptr;
  ScenesData* store = nullptr;
  Scenario* scenario = nullptr;
  SceneObjectsManager* objects = nullptr;
};

// Counts raises of an event for as long as it lives.
template <class... Args>
class EventCount {
 public:
  explicit EventCount(Multicast<Args...>& event) : event_(event) {
    event_.Add(this, "count", [this](Args...) { ++count; });
  }
  ~EventCount() { event_.Remove(this, "count"); }
  int count = 0;

 private:
  Multicast<Args...>& event_;
};

}  // namespace stage_test
