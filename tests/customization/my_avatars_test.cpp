// MyAvatars on a real app state: the remembered looks in a real settings store (temp folder),
// the preset records of the shipped list, and the film being edited deciding whose story it is.
#include <gtest/gtest.h>

#include <memory>

#include "../platform/temp_dir.h"
#include "app/data.h"
#include "app/events.h"
#include "customization/my_avatars.h"
#include "economy/items.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "film/scenes_data.h"
#include "platform/settings_store.h"

namespace {

class MyAvatarsTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override { Close(); }

  // A fresh start of the app on the same data folder.
  void Open() {
    engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    store = std::make_unique<platform::SettingsStore>(dir.path() / "settings.db");
    engine::Node* node = engine->CreateNode("AppState");
    Data::Config config;
    config.store = store.get();
    data = node->AddComponent<Data>(config);
    data->items = node->AddComponent<Items>();
    data->items->LoadConfigured(std::filesystem::path(HISTORIAS_ROOT) / "assets" / "data");
    data->scenesData = node->AddComponent<ScenesData>();
    data->scenesData->store = store.get();
    data->scenesData->dataFolder = dir.path();
    ASSERT_GE(data->items->avatars.size(), 3u);
    shipped2 = data->items->avatars[2]->customizationSerialized;
    avatars = node->AddComponent<MyAvatars>();
    engine->Step(0.02);
  }
  void Close() {
    engine.reset();
    store.reset();
  }
  // The film being edited: the user's own, or another user's (a backend record names its author).
  void Editing(bool mine) {
    data->scenesData->currentFilmData = std::make_shared<ScenesData::FilmData>();
    if (!mine) data->scenesData->currentFilmData->userID = "otra-persona";
  }
  std::string Remembered(int i) const { return store->GetString(MyAvatars::kKeyPrefix + std::to_string(i)); }

  platform_test::TempDir dir;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<platform::SettingsStore> store;
  Data* data = nullptr;
  MyAvatars* avatars = nullptr;
  std::string shipped2;
};

}  // namespace

TEST_F(MyAvatarsTest, ANewLookInMyOwnStoryIsRememberedAndComesBackAfterARestart) {
  const std::string look = "2*0*g*dress:12:3*ex_0*";
  Editing(true);
  Events::SetNewCustomization.Invoke(look);
  EXPECT_EQ(Remembered(2), look);
  EXPECT_EQ(data->items->avatars[2]->customizationSerialized, look);
  Close();
  Open();
  EXPECT_EQ(avatars->customizationsSerialized[2], look);
  EXPECT_EQ(data->items->avatars[2]->customizationSerialized, look);
  EXPECT_NE(data->items->avatars[1]->customizationSerialized, look);  // only that character
}

TEST_F(MyAvatarsTest, SomeoneElsesStoryChangesNothing) {
  Editing(false);
  Events::SetNewCustomization.Invoke("2*0*g*dress:12:3*ex_0*");
  EXPECT_EQ(Remembered(2), "");
  EXPECT_EQ(data->items->avatars[2]->customizationSerialized, shipped2);
}

// The index comes from keyframe text: anything that is no preset's index is ignored, and the
// remembered looks and the records stay as they were.
TEST_F(MyAvatarsTest, OnlyAPresetsIndexTakesALook) {
  Editing(true);
  const size_t presets = data->items->avatars.size();
  for (const std::string& text : {std::string("x*0*g*"), std::string("-1*0*g*"), std::to_string(presets) + "*0*g*",
                                  std::string("99999999999*0*g*"), std::string("2"), std::string(""), std::string("2 *0*g*")}) {
    SCOPED_TRACE(text);
    Events::SetNewCustomization.Invoke(text);
  }
  for (size_t i = 0; i < presets; ++i) EXPECT_EQ(Remembered(static_cast<int>(i)), "") << i;
  EXPECT_EQ(data->items->avatars[2]->customizationSerialized, shipped2);
  avatars->SetNewStyle(static_cast<int>(presets), "9*0*g*");  // no such character: refused, no crash
  EXPECT_EQ(avatars->customizationsSerialized.size(), presets);
}

TEST_F(MyAvatarsTest, TheSameLookAgainWritesNothingAndAnEmptyMemoryFallsBackToTheShippedLook) {
  Editing(true);
  const std::string look = "2*1*b*hair:5:2*ex_1*";
  avatars->SetNewStyle(2, look);
  ASSERT_EQ(Remembered(2), look);
  // A write would leave the store's file changed; the same look again leaves it untouched.
  const auto before = std::filesystem::last_write_time(dir.path() / "settings.db");
  avatars->SetNewStyle(2, look);
  EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "settings.db"), before);
  store->SetString(std::string(MyAvatars::kKeyPrefix) + "2", "");
  Close();
  Open();
  EXPECT_EQ(data->items->avatars[2]->customizationSerialized, shipped2);
}
