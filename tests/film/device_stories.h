// Stories saved on the device by the film store itself, for journeys through the app binary that
// start with some: two keyframes each (backgrounds 1 and 2, a cat on both) and a green thumbnail.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/node.h"
#include "film/scenes_data.h"
#include "platform/settings_store.h"

namespace film_test {

inline void SeedDeviceStories(const std::filesystem::path& dataDir, const std::vector<std::string>& names) {
  platform::SettingsStore store(dataDir / "settings.db");
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine::Node* node = engine.CreateNode("AppState");
  auto* films = node->AddComponent<ScenesData>();
  films->store = &store;
  films->dataFolder = dataDir;
  for (const std::string& name : names) {
    ASSERT_TRUE(films->StartNewStory(name));
    films->scenes.clear();
    for (int i = 0; i < 2; ++i) {
      SceneData k;
      k.bgID = i + 1;
      k.Init();
      k.all->push_back(std::to_string(i) + "|0.5|1|0|0|1|False|o|objects/cat");
      films->scenes.push_back(std::move(k));
    }
    films->currentFilmData->thumb = engine::Texture::FromImage(engine::Image(8, 6, {30, 160, 90, 255}));
    ASSERT_TRUE(films->SaveFilm());
  }
  engine.DestroyAll();
}

}  // namespace film_test
