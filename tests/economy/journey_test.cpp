// One journey through the real app binary against the shared local server: a child opens the
// market from the coin counter, buys a background with coins, and after a restart it is still
// the child's (stored, and drawn with its owned mark) and the coins stay spent.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../platform/shell_quote.h"
#include "../platform/temp_dir.h"
#include "backend_env.h"
#include "engine/image.h"
#include "platform/json.h"
#include "platform/settings_store.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) { return platform_test::ShellQuote(s); }

int RunApp(const fs::path& data, const fs::path& config, const fs::path& script, const fs::path& out) {
  const std::string cmd = Quote(APP_BINARY) + " --headless --data-dir " + Quote(data.string()) + " --config " +
                          Quote(config.string()) + " --script " + Quote(script.string()) + " >" + Quote(out.string()) +
                          " 2>&1";
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Into the main menu, the market from the cart beside the coins, its backgrounds shelf.
const char* kToTheBackgrounds =
    "wait 1\n"
    "tap 640 504\n"   // the intro's "¡Empezar!"
    "wait 5\n"
    "tap 640 400\n"   // the splash, once the challenges are in
    "wait 2\n"
    "tap 910 56\n"    // the cart beside the coins
    "wait 0.5\n"
    "tap 1037 86\n"   // "Fondos"
    "wait 0.5\n";

}  // namespace

TEST(Journey, BuyABackgroundInTheMarketAndItStaysBoughtAfterARestart) {
  std::string error;
  const auto env = backend_test::LoadBackendEnv(&error);
  ASSERT_TRUE(env.has_value()) << error;
  const platform_test::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  const fs::path config = dir.path() / "backend.json";
  backend_test::WriteAppBackendConfig(*env, config.string());

  const fs::path bought = JOURNEY_DIR "/market_bought.png";
  const fs::path again = JOURNEY_DIR "/market_after_restart.png";
  const fs::path script = dir.path() / "buy.txt";
  std::ofstream(script) << kToTheBackgrounds << "tap 178 245\n"  // the first background for sale
                        << "wait 0.5\n"
                        << "tap 640 558\n"  // "Comprar"
                        << "wait 1\n"
                        << "screenshot " << bought.string() << "\n";
  ASSERT_EQ(RunApp(data, config, script, dir.path() / "out1.txt"), 0);
  std::string background, shown;
  int score = 0;
  {
    platform::SettingsStore store(data / "settings.db");
    background = store.GetString("inventory_backgrounds");
    score = static_cast<int>(store.GetInt("score", -1));
  }
  // The first background on the shelf: the first catalogue's (the database answers in key order).
  EXPECT_EQ(background, "classroom:");
  EXPECT_EQ(score, 499 - 60);

  const fs::path script2 = dir.path() / "again.txt";
  std::ofstream(script2) << kToTheBackgrounds << "screenshot " << again.string() << "\n";
  ASSERT_EQ(RunApp(data, config, script2, dir.path() / "out2.txt"), 0);
  {
    platform::SettingsStore store(data / "settings.db");
    EXPECT_EQ(store.GetString("inventory_backgrounds"), background);
    EXPECT_EQ(store.GetInt("score", -1), score);
  }
  // Drawn: the first cell shows the owned mark where its price badge was (the badge's purple
  // is gone from under the picture).
  std::string why;
  const auto image = engine::Image::DecodeFile(again.string(), &why);
  ASSERT_TRUE(image) << why;
  const engine::Rgba8 badge = image->GetPixel(200, 311);
  const engine::Rgba8 other = image->GetPixel(366, 311);  // the next cell, still for sale
  EXPECT_FALSE(badge.r == other.r && badge.g == other.g && badge.b == other.b);
}
