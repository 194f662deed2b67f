// Dressing a character through the real app binary against the shared local server: the film
// maker, a character placed, the customizer opened from its edit group, a dress the child owns
// put on and a hair bought, saved; after a restart the character comes back dressed so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app_journey.h"
#include "economy/inventory.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/node.h"
#include "platform/settings_store.h"

namespace fs = std::filesystem;

namespace {

// The child already owns girls' dress 7, bought earlier on this device.
void SeedOwnedDress(const fs::path& dataDir) {
  platform::SettingsStore store(dataDir / "settings.db");
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  auto* inventory = engine.CreateNode("AppState")->AddComponent<Inventory>(&store);
  auto dress = std::make_shared<ItemData>();
  dress->partName = "dress";
  dress->id = 7;
  dress->sex = sexs::GIRL;
  inventory->OnBuyitem(dress);
  engine.DestroyAll();
}

// Mean difference per pixel (summed over the channels) inside a rectangle.
double Difference(const engine::Image& a, const engine::Image& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const engine::Rgba8 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      ++n;
    }
  return n ? sum / static_cast<double>(n) : 0.0;
}

// The steps to the open customizer, the same in both runs so Sofi and the preview are drawn on
// the same frames: the bottom menu's "+", the characters, Sofi, a drag (the edit group shows),
// its customizer button.
std::string ToTheCustomizer(const std::string& placed, const std::string& shot) {
  return "wait 1\n"
         "tap 581 646\n"
         "wait 0.2\n"
         "tap 756 646\n"
         "wait 0.2\n"
         "tap 232 318\n"
         "wait 0.3\n"
         "screenshot " + placed + "\n"
         "drag 640 380 500 400 0.5\n"
         "wait 0.1\n"
         "tap 614 272\n"
         "wait 0.3\n"
         "screenshot " + shot + "\n";
}

}  // namespace

TEST(CustomizerJourney, DressedWithAnOwnedDressAndABoughtHairSavedAndStillSoAfterARestart) {
  std::string error;
  const auto env = backend_test::LoadBackendEnv(&error);
  ASSERT_TRUE(env.has_value()) << error;
  const backend_test::AppJourney journey(*env);
  const fs::path data = journey.Data();
  SeedOwnedDress(data);
  auto shot = [&](const char* name) { return journey.File(std::string(name) + ".png"); };
  auto run = [&](const char* name, const std::string& steps) { return journey.Run(APP_BINARY, name, steps, "--scene Game"); };

  const std::string first = ToTheCustomizer(shot("placed1"), shot("before")) +
                            "tap 398 157\n"   // the dress tab
                            "wait 0.3\n"
                            "tap 343 280\n"   // dress 7: owned, worn at once
                            "wait 0.3\n"
                            "tap 304 157\n"   // the hair tab
                            "wait 0.3\n"
                            "tap 223 400\n"   // hair 2: 30 coins
                            "wait 0.3\n"
                            "screenshot " + shot("dialog") + "\n"
                            "tap 640 560\n"   // "Comprar"
                            "wait 0.3\n"
                            "screenshot " + shot("dressed") + "\n"
                            "tap 800 512\n"   // ready
                            "wait 0.3\n"
                            "tap 1120 60\n"   // "Guardar"
                            "wait 0.5\n";
  ASSERT_EQ(run("first", first), 0);

  // What was stored: the bought hair beside the owned dress, Sofi's new look as her own and in
  // the saved keyframe.
  const std::string key = "customization_avatar_0";
  std::string look, index, keyframe, owned;
  {
    platform::SettingsStore store(data / "settings.db");
    look = store.GetString(key);
    owned = store.GetString("inventory_clothes");
    index = store.GetString("Films_ids");
    ASSERT_FALSE(index.empty());
    keyframe = store.GetString("FilmId_" + index.substr(0, index.find('#')) + "_0");
  }
  EXPECT_NE(look.find("*hair:2:0*"), std::string::npos) << look;
  EXPECT_NE(look.find("*dress:7:0*"), std::string::npos) << look;
  EXPECT_EQ(look.rfind("0*", 0), 0u) << look;  // Sofi is character 0
  EXPECT_NE(keyframe.find("|a|" + look), std::string::npos) << keyframe;
  EXPECT_NE(owned.find("dress:7:GIRL"), std::string::npos) << owned;
  EXPECT_NE(owned.find("hair:2:GIRL"), std::string::npos) << owned;

  // What was drawn: the purchase dialog was asked for the hair only (the dress was owned).
  auto load = [&](const char* name) {
    auto img = engine::Image::DecodeFile(shot(name));
    EXPECT_TRUE(img) << name;
    return img ? std::move(*img) : engine::Image(1280, 720, {0, 0, 0, 255});
  };
  const engine::Image before = load("before"), dialog = load("dialog"), dressed = load("dressed");
  EXPECT_GT(Difference(before, dialog, 340, 100, 940, 620), 40.0);  // the dialog over the screen
  // The preview's card changed with the dressing.
  constexpr int kCard[] = {964, 254, 1242, 692};
  const double changed = Difference(before, dressed, kCard[0], kCard[1], kCard[2], kCard[3]);
  EXPECT_GT(changed, 10.0);

  // A restart on a new story: Sofi comes from the palette in her new look, on the stage and in
  // the customizer's preview, drawn on the same frame as "before" was.
  const std::string second = ToTheCustomizer(shot("placed2"), shot("again"));
  ASSERT_EQ(run("second", second), 0);
  const engine::Image again = load("again");
  const double fromTheOldLook = Difference(before, again, kCard[0], kCard[1], kCard[2], kCard[3]);
  const double fromTheNewLook = Difference(dressed, again, kCard[0], kCard[1], kCard[2], kCard[3]);
  EXPECT_GT(fromTheOldLook, 10.0);
  EXPECT_LT(fromTheNewLook, fromTheOldLook / 4) << fromTheNewLook << " vs " << fromTheOldLook;
  EXPECT_GT(Difference(load("placed1"), load("placed2"), 540, 200, 740, 480), 10.0);  // the figure itself
  platform::SettingsStore store(data / "settings.db");
  EXPECT_EQ(store.GetString(key), look);
}
