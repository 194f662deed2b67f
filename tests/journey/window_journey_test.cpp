// The whole app in a real X window, the way a child and a parent use it: each journey runs the
// app binary under an Xvfb of its own, on the window back end (GL on Mesa, or the software
// renderer), against a local server, with a --script and clicks through X; it checks what was
// drawn against small reference pictures and what was stored on the device and on the server.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backend_env.h"
#include "engine/image.h"
#include "platform/base64.h"
#include "platform/settings_store.h"
#include "server_process.h"
#include "window_journey.h"

namespace {

namespace fs = std::filesystem;
using journey::Box;

constexpr engine::Rgba8 kWinnerColours[] = {{250, 120, 20, 255}, {20, 200, 230, 255}, {230, 30, 160, 255}};

nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

// A PNG of one colour, in base64, as stories' thumbnails are stored.
std::string ThumbOf(engine::Rgba8 colour) {
  const std::vector<uint8_t> png = engine::Image(64, 36, colour).EncodePng();
  return platform::Base64Encode(std::string(png.begin(), png.end()));
}

class WindowJourney : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/historias-window-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    std::string error;
    ASSERT_TRUE(x.Start(dir, 1280, 720, &error)) << error;
  }
  // A failed journey keeps its screenshots and logs for a look (any journey, with
  // HISTORIAS_JOURNEY_KEEP=1).
  void TearDown() override {
    if (HasFailure() || std::getenv("HISTORIAS_JOURNEY_KEEP"))
      std::fprintf(stderr, "journey files kept in %s\n", dir.c_str());
    else
      fs::remove_all(dir);
  }

  // The shared test server.
  void UseSharedServer() {
    std::string error;
    const auto env = backend_test::LoadBackendEnv(&error);
    ASSERT_TRUE(env.has_value()) << error;
    backend = *env;
    backend_test::WriteAppBackendConfig(backend, (dir / "backend.json").string());
  }
  // A server of the journey's own on the project's rules and settings, seeded with `seed`: for
  // journeys that change what every app on the server would show (winners, a killed server).
  void UsePrivateServer(const nlohmann::json& seed) {
    std::ofstream(dir / "seed.json") << seed.dump();
    fs::create_directories(dir / "server");
    fs::permissions(dir / "server", fs::perms::owner_all);
    server.set_stderr_file((dir / "server.err").string());
    const int port = backend_test::FreePort();
    ASSERT_TRUE(server.Start((dir / "server").string(),
                             {"--port", std::to_string(port), "--seed", (dir / "seed.json").string(), "--settings",
                              std::string(HISTORIAS_ROOT) + "/server/settings.json"}))
        << "the journey's server did not start";
    backend.host = "127.0.0.1";
    backend.port = server.port();
    backend.baseUrl = "http://127.0.0.1:" + std::to_string(backend.port);
    backend.apiKey = backend_test::ServerProcess::kApiKey;
    backend_test::WriteAppBackendConfig(backend, (dir / "backend.json").string());
  }

  // Starts the app on `script` in the window; it runs until the script ends.
  void Start(journey::Child& app, const std::string& name, const std::string& script) {
    std::ofstream(dir / (name + ".txt")) << script;
    ASSERT_TRUE(app.Start({APP_BINARY, "--renderer", GetParam(), "--data-dir", (dir / "data").string(), "--config",
                           (dir / "backend.json").string(), "--script", (dir / (name + ".txt")).string()},
                          {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                          dir / (name + ".log")));
  }
  // Runs the app on `script` to its end; its exit code.
  int Run(const std::string& name, const std::string& script) {
    journey::Child app;
    Start(app, name, script);
    return app.Wait();
  }
  std::string Shot(const std::string& name) const { return (dir / (name + ".png")).string(); }
  engine::Image Load(const std::string& name) {
    auto image = engine::Image::DecodeFile(Shot(name));
    EXPECT_TRUE(image) << "no screenshot " << name;
    return image ? std::move(*image) : engine::Image(1280, 720);
  }
  // A click through the X server at a point of the app's window (the window stands at the
  // screen's corner: there is no window manager to move it).
  bool Click(int px, int py) {
    const std::string cmd = "DISPLAY=" + x.Display() + " xdotool mousemove " + std::to_string(px) + " " +
                            std::to_string(py) + " click 1 >>" + (dir / "xdotool.log").string() + " 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  std::string Log(const std::string& name) const {
    std::ifstream in(dir / (name + ".log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir;
  journey::Xvfb x;
  backend_test::BackendEnv backend;
  backend_test::ServerProcess server;
};

// ------------------------------------------------------------------------------- first start

// Where things stand on a 1280x720 window.
namespace first {
constexpr int kStartX = 640, kStartY = 486;       // the intro's "¡Empezar!"
const Box kIntroTitle{470, 165, 340, 95};         // "Historias"
const Box kStartButton{480, 442, 320, 88};        // "¡Empezar!"
const Box kSplashHint{370, 468, 540, 48};         // "Tocá la pantalla para empezar"
constexpr int kSplashX = 640, kSplashY = 600;     // a tap on the sand
const Box kCoins{1080, 30, 86, 44};               // "499" in the coin pill
const Box kVideo{262, 152, 756, 396};             // the challenge's video
const Box kWinnersTitle{1078, 114, 156, 50};      // "ÚLTIMOS GANADORES!"
const Box kWinnerCards[] = {{1066, 172, 170, 76}, {1066, 282, 170, 76}, {1066, 392, 170, 76}};  // first place on top
}  // namespace first

// The project's seed with winners named for an older challenge, each story with a thumbnail of
// its own colour, so the main menu shows "ÚLTIMOS GANADORES!" beside the video.
nlohmann::json SeedWithWinners() {
  nlohmann::json seed = ReadJson(std::string(HISTORIAS_ROOT) + "/server/seed.json");
  const std::string theme = "-Ni4kEspacio0000000C";
  nlohmann::json& db = seed["database"];
  for (int i = 0; i < 3; ++i) {
    const std::string film = "-NjGanadora000000" + std::to_string(i);
    const std::string user = "GanadoraDelViaje" + std::to_string(i);
    db["temas"][theme]["winners"][i] = {{"userID", user}, {"filmID", film}};  // the place is the index
    db["historias"]["mdata"][theme][film] = {{"name", "Ganadora " + std::to_string(i + 1)},
                                             {"userID", user},
                                             {"username", "Ganadora" + std::to_string(i + 1)},
                                             {"likes", 10 - i},
                                             {"speed", 1},
                                             {"timestamp", 1709900000000 + i},
                                             {"thumb", ThumbOf(kWinnerColours[i])}};
  }
  return seed;
}

TEST_P(WindowJourney, FirstStartShowsTheIntroTheSplashAndTheMainMenuWithTheChallengeWinnersAndCoins) {
  UsePrivateServer(SeedWithWinners());
  if (HasFatalFailure()) return;
  journey::Child app;
  Start(app, "first",
        "wait 1\n"
        "screenshot " + Shot("intro") + "\n"
        "waitclick 120\n"                       // "¡Empezar!", clicked through X
        "wait 3\n"
        "screenshot " + Shot("splash") + "\n"
        "tap 640 600\n"                         // anywhere on the splash
        "wait 0.5\n"
        "screenshot " + Shot("menu") + "\n"
        "wait 0.5\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(journey::WaitForFile(Shot("intro"), app)) << Log("first");
  // What the X server shows, not only what the app read back: the intro is on the screen.
  const auto screen = x.Screen();
  ASSERT_TRUE(screen.has_value());
  EXPECT_TRUE(journey::MatchesReference(*screen, "intro_title", first::kIntroTitle, dir));
  ASSERT_TRUE(Click(first::kStartX, first::kStartY));
  ASSERT_EQ(app.Wait(), 0) << Log("first");

  const engine::Image intro = Load("intro"), splash = Load("splash"), menu = Load("menu");
  EXPECT_TRUE(journey::MatchesReference(intro, "intro_title", first::kIntroTitle, dir));
  EXPECT_TRUE(journey::MatchesReference(intro, "intro_start", first::kStartButton, dir));
  EXPECT_TRUE(journey::MatchesReference(splash, "splash_hint", first::kSplashHint, dir, true));
  EXPECT_TRUE(journey::MatchesReference(menu, "menu_coins_499", first::kCoins, dir));
  // The challenge's video plays in its frame: the test card's bars, not the sky behind.
  EXPECT_GT(journey::ShareChanged(intro, menu, first::kVideo), 0.6);
  // The winners' cards in their places, each with its story's picture.
  for (int i = 0; i < 3; ++i) EXPECT_GT(journey::ShareNear(menu, first::kWinnerCards[i], kWinnerColours[i], 12), 0.8) << i;
  EXPECT_TRUE(journey::MatchesReference(menu, "menu_winners_title", first::kWinnersTitle, dir));

  // Stored: nobody signed in, and no coin spent or earned yet (the 499 are the starting ones).
  platform::SettingsStore store(dir / "data" / "settings.db");
  EXPECT_EQ(store.GetString("uid", ""), "");
  EXPECT_EQ(store.GetInt("score", -1), -1);
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowJourney, ::testing::Values("gl", "software"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
