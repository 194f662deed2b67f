// A short journey through the real app binary, headless, against a server of its own whose
// newest challenge has winners: the winners stand beside the video, "Mis historias" opens
// without them over it, and its "Nueva historia" starts a story in the film maker, which is
// saved on the device. No picture the screens ask for is missing on the way.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../platform/shell_quote.h"
#include "../platform/temp_dir.h"
#include "backend_env.h"
#include "engine/image.h"
#include "platform/base64.h"
#include "platform/settings_store.h"
#include "server_process.h"

namespace {

namespace fs = std::filesystem;

// The winners' thumbnails, one colour each, which nothing else on the menus has.
constexpr engine::Rgba8 kWinnerColours[] = {{250, 120, 20, 255}, {20, 200, 230, 255}, {230, 30, 160, 255}};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The project's seed with three winners named for its newest challenge.
nlohmann::json SeedWithWinners() {
  nlohmann::json seed = nlohmann::json::parse(ReadAll(HISTORIAS_ROOT "/server/seed.json"));
  const std::string theme = "-NiB2wCastillo00000D";
  nlohmann::json& db = seed["database"];
  for (int i = 0; i < 3; ++i) {
    const std::string film = "-NjGanadora000000" + std::to_string(i);
    const std::string user = "GanadoraDelCastillo" + std::to_string(i);
    const std::vector<uint8_t> png = engine::Image(64, 36, kWinnerColours[i]).EncodePng();
    db["temas"][theme]["winners"][i] = {{"userID", user}, {"filmID", film}};
    db["historias"]["mdata"][theme][film] = {{"name", "Ganadora " + std::to_string(i + 1)},
                                             {"userID", user},
                                             {"username", "Ganadora" + std::to_string(i + 1)},
                                             {"likes", 10 - i},
                                             {"speed", 1},
                                             {"timestamp", 1712000000000 + i},
                                             {"thumb", platform::Base64Encode(std::string(png.begin(), png.end()))}};
  }
  return seed;
}

// Pixels of a winner's colour inside the area.
int WinnerPixels(const engine::Image& shot, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const engine::Rgba8 p = shot.GetPixel(x, y);
      for (const auto& c : kWinnerColours)
        n += std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b) < 30;
    }
  return n;
}

TEST(WinnersJourney, MyStoriesOpensWithoutTheWinnersOverItAndNewStoryStartsAStory) {
  const platform_test::TempDir dir;
  std::ofstream(dir.path() / "seed.json") << SeedWithWinners().dump();
  fs::create_directories(dir.path() / "server");
  backend_test::ServerProcess server;
  server.set_stderr_file((dir.path() / "server.err").string());
  ASSERT_TRUE(server.Start((dir.path() / "server").string(), {"--seed", (dir.path() / "seed.json").string(),
                                                              "--settings", HISTORIAS_ROOT "/server/settings.json"}));
  const fs::path config = dir.path() / "backend.json";
  backend_test::WriteAppBackendConfig(backend_test::EnvOf(server), config.string());
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  // The main menu's video plays and ends on its own time; this journey does not look at it.
  platform::SettingsStore(data / "settings.db").SetInt("videos", 1);

  const auto shot = [&](const char* name) { return (dir.path() / (std::string(name) + ".png")).string(); };
  const fs::path script = dir.path() / "journey.txt";
  std::ofstream(script) << "wait 1\n"
                           "tap 640 504\n"  // the intro's "¡Empezar!"
                           "wait 5\n"
                           "tap 640 400\n"  // the splash, once the challenges are in
                           "wait 2\n"
                           "screenshot " << shot("menu") << "\n"
                           "tap 750 600\n"  // "Mis historias"
                           "wait 1\n"
                           "screenshot " << shot("mine") << "\n"
                           "tap 1040 160\n"  // "Nueva historia"
                           "wait 0.5\n"
                           "tap 790 460\n"  // "Sí": a first story
                           "wait 0.5\n"
                           "tap 640 325\n"  // its name
                           "type El viaje\n"
                           "tap 790 478\n"  // "Listo": the film maker
                           "wait 2\n"
                           "tap 1120 60\n"  // "Guardar"
                           "wait 1\n";
  const fs::path out = dir.path() / "app.txt";
  const auto q = platform_test::ShellQuote;
  const std::string cmd = q(APP_BINARY) + " --headless --data-dir " + q(data.string()) + " --config " +
                          q(config.string()) + " --script " + q(script.string()) + " >" + q(out.string()) + " 2>&1";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << ReadAll(out);

  // Drawn: the winners beside the video, and nowhere over "Mis historias".
  const auto menu = engine::Image::DecodeFile(shot("menu"));
  const auto mine = engine::Image::DecodeFile(shot("mine"));
  ASSERT_TRUE(menu && mine);
  EXPECT_GT(WinnerPixels(*menu, 1040, 100, 1280, 560), 1000) << "the winners are not beside the video";
  EXPECT_EQ(WinnerPixels(*mine, 0, 0, 1280, 720), 0) << "the winners stand over Mis historias";

  // Stored: the story started from "Nueva historia", saved on the device under its name.
  platform::SettingsStore store(data / "settings.db");
  EXPECT_NE(store.GetString("Films_ids").find("#El viaje#"), std::string::npos)
      << store.GetString("Films_ids") << "\n" << ReadAll(out);
  // Every picture the screens on the way asked for is there.
  EXPECT_EQ(ReadAll(out).find("picture not found"), std::string::npos) << ReadAll(out);
}

}  // namespace
