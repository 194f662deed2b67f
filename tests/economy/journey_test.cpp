// One journey through the real app binary against a local server of its own: a child opens the
// market from the coin counter, buys a background with coins, and after a restart it is still
// the child's (stored, and drawn with its owned mark) and the coins stay spent; then places it
// on the stage of a new story from the film maker's palette, saves, and after another restart
// the story opens on it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "../platform/shell_quote.h"
#include "../platform/temp_dir.h"
#include "backend_env.h"
#include "server_process.h"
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

std::optional<engine::Image> Shot(const fs::path& file) {
  std::string why;
  auto image = engine::Image::DecodeFile(file.string(), &why);
  EXPECT_TRUE(image) << file << ": " << why;
  return image;
}

bool Near(engine::Rgba8 a, engine::Rgba8 b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24;
}

// Points of the stage clear of the toolbar, the counter and the film maker's round buttons.
constexpr int kStagePoints[][2] = {{640, 300}, {1100, 260}, {640, 420}, {300, 560}, {900, 560}, {200, 250}};

// The stored device films: "id#...|" entries of "Films_ids".
std::vector<std::string> FilmIds(const std::string& index) {
  std::vector<std::string> ids;
  std::istringstream in(index);
  for (std::string entry; std::getline(in, entry, '|');)
    if (!entry.empty()) ids.push_back(entry.substr(0, entry.find('#')));
  return ids;
}

// What the app printed, for a failure's message.
std::string Tail(const fs::path& out) {
  std::ifstream in(out);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  return text.size() > 6000 ? text.substr(text.size() - 6000) : text;
}

}  // namespace

TEST(Journey, BuyABackgroundInTheMarketPlaceItAndItStaysBoughtAndPlacedAfterRestarts) {
  // Its own server on the project's seed: on the shared one, other tests add challenges and
  // stories that change what the main menu shows while the script taps through it.
  const platform_test::TempDir dir;
  fs::create_directories(dir.path() / "server");
  backend_test::ServerProcess server;
  server.set_stderr_file((dir.path() / "server.err").string());
  ASSERT_TRUE(server.Start((dir.path() / "server").string(),
                           {"--seed", HISTORIAS_ROOT "/server/seed.json", "--settings", HISTORIAS_ROOT "/server/settings.json"}));
  const backend_test::BackendEnv env = backend_test::EnvOf(server);
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  // The main menu's video plays and ends on its own time; this journey does not look at it.
  platform::SettingsStore(data / "settings.db").SetInt("videos", 1);
  const fs::path config = dir.path() / "backend.json";
  backend_test::WriteAppBackendConfig(env, config.string());

  const fs::path bought = JOURNEY_DIR "/market_bought.png";
  const fs::path again = JOURNEY_DIR "/market_after_restart.png";
  const fs::path script = dir.path() / "buy.txt";
  std::ofstream(script) << kToTheBackgrounds << "tap 178 245\n"  // the first background for sale
                        << "wait 0.5\n"
                        << "tap 640 558\n"  // "Comprar"
                        << "wait 1\n"
                        << "screenshot " << bought.string() << "\n";
  ASSERT_EQ(RunApp(data, config, script, dir.path() / "out1.txt"), 0);
  std::string background;
  int score = 0;
  {
    platform::SettingsStore store(data / "settings.db");
    background = store.GetString("inventory_backgrounds");
    score = static_cast<int>(store.GetInt("score", -1));
  }
  // The first background on the shelf: the first catalogue's (the database answers in key order).
  EXPECT_EQ(background, "classroom:");
  EXPECT_EQ(score, 499 - 60);

  // After a restart: still owned in the market; then a new story in the film maker, where the
  // palette shows it owned and a tap places it without a purchase; saved.
  const fs::path stageNew = JOURNEY_DIR "/journey_stage_new.png";
  const fs::path palette = JOURNEY_DIR "/journey_palette_owned.png";
  const fs::path placed = JOURNEY_DIR "/journey_placed.png";
  const fs::path script2 = dir.path() / "again.txt";
  std::ofstream(script2) << kToTheBackgrounds << "screenshot " << again.string() << "\n"
                         << "tap 1202 46\n"    // closes the market
                         << "wait 0.3\n"
                         << "tap 750 600\n"    // "Mis historias"
                         << "wait 1\n"
                         << "tap 1040 160\n"   // "Nueva historia"
                         << "wait 0.5\n"
                         << "tap 640 325\n"    // its name
                         << "type En el aula\n"
                         << "tap 790 478\n"    // "Listo"
                         << "wait 2\n"
                         << "screenshot " << stageNew.string() << "\n"
                         << "tap 582 645\n"    // the bottom menu's +
                         << "wait 0.5\n"
                         << "tap 523 645\n"    // the backgrounds palette
                         << "wait 0.5\n"
                         << "screenshot " << palette.string() << "\n"
                         << "tap 232 318\n"    // its first background: the one bought
                         << "wait 0.5\n"
                         << "screenshot " << placed.string() << "\n"
                         << "tap 1120 60\n"    // "Guardar"
                         << "wait 1\n";
  ASSERT_EQ(RunApp(data, config, script2, dir.path() / "out2.txt"), 0);
  std::string film;
  {
    platform::SettingsStore store(data / "settings.db");
    EXPECT_EQ(store.GetString("inventory_backgrounds"), background);
    EXPECT_EQ(store.GetInt("score", -1), score + 1);  // no charge for an owned item; placing earns one
    const auto ids = FilmIds(store.GetString("Films_ids"));
    ASSERT_EQ(ids.size(), 1u) << store.GetString("Films_ids") << "\n" << Tail(dir.path() / "out2.txt");
    film = store.GetString("FilmId_" + ids[0] + "_0");
  }
  // Its one keyframe stands on the classroom (scene id 5), with nothing else on it.
  EXPECT_EQ(film, "5#");

  // Drawn: the market's first cell shows the owned mark where its price badge was (the badge's
  // purple is gone from under the picture); in the palette, the bought background's button has
  // no badge while the next one still has.
  const auto marketAgain = Shot(again);
  const auto owned = Shot(palette);
  const auto before = Shot(stageNew);
  const auto after = Shot(placed);
  ASSERT_TRUE(marketAgain && owned && before && after);
  EXPECT_FALSE(Near(marketAgain->GetPixel(200, 311), marketAgain->GetPixel(366, 311)));
  EXPECT_FALSE(Near(owned->GetPixel(232, 362), owned->GetPixel(384, 362)));
  int changed = 0;
  for (const auto& p : kStagePoints) changed += !Near(before->GetPixel(p[0], p[1]), after->GetPixel(p[0], p[1]));
  EXPECT_GE(changed, 4) << "the stage should show another background after the tap";

  // After another restart the story opens in the film maker on the same background.
  const fs::path reopened = JOURNEY_DIR "/journey_reopened.png";
  const fs::path script3 = dir.path() / "reopen.txt";
  std::ofstream(script3) << "wait 1\n"
                         << "tap 640 504\n"
                         << "wait 5\n"
                         << "tap 640 400\n"
                         << "wait 2\n"
                         << "tap 750 600\n"   // "Mis historias"
                         << "wait 1\n"
                         << "tap 198 300\n"   // the story: the player
                         << "wait 2\n"
                         << "tap 65 422\n"    // edit it in the film maker
                         << "wait 2\n"
                         << "screenshot " << reopened.string() << "\n";
  ASSERT_EQ(RunApp(data, config, script3, dir.path() / "out3.txt"), 0);
  {
    platform::SettingsStore store(data / "settings.db");
    EXPECT_EQ(store.GetString("inventory_backgrounds"), background);
  }
  const auto onStage = Shot(reopened);
  ASSERT_TRUE(onStage);
  for (const auto& p : kStagePoints)
    EXPECT_TRUE(Near(onStage->GetPixel(p[0], p[1]), after->GetPixel(p[0], p[1]))) << p[0] << "," << p[1];
}
