// The fixture of the window journeys: an Xvfb of the test's own, the app binary started in it on
// a script, a shared or private server, clicks through X, and the files a failure keeps.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backend_env.h"
#include "engine/image.h"
#include "platform/base64.h"
#include "platform/settings_store.h"
#include "server_process.h"
#include "window_journey.h"

namespace journey {

// From the intro to the main menu.
inline constexpr const char* kIntroToMenu =
    "wait 1\n"
    "tap 640 486\n"  // "¡Empezar!"
    "wait 3\n"
    "tap 640 600\n"  // the splash
    "wait 1\n";

inline nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

// The project's own server seed, for a journey's server to start from.
inline nlohmann::json ProjectSeed() { return ReadJson(std::string(HISTORIAS_ROOT) + "/server/seed.json"); }

// A PNG of one colour, in base64, as stories' thumbnails are stored.
inline std::string ThumbOf(engine::Rgba8 colour) {
  const std::vector<uint8_t> png = engine::Image(64, 36, colour).EncodePng();
  return platform::Base64Encode(std::string(png.begin(), png.end()));
}

// Steps from the main menu through the side menu's account form, the answer awaited.
namespace steps {
constexpr const char* kSideMenu = "tap 64 64\n";        // the hamburger, on the main menu and in the film maker
constexpr const char* kSideRegister = "tap 210 500\n";  // its "REGISTRATE!"
constexpr const char* kHaveAccount = "tap 430 658\n";   // "Ya tengo cuenta" under the form
constexpr const char* kUserName = "tap 680 160\n";
constexpr const char* kEmail = "tap 680 248\n";
constexpr const char* kPassword = "tap 680 336\n";
constexpr const char* kSend = "tap 640 436\n";          // "¡Registrarme!" or "Ingresar"
inline std::string Register(const std::string& name, const std::string& email, const std::string& password) {
  return std::string(kSideMenu) + "wait 0.5\n" + kSideRegister + "wait 1\n" + kUserName + "type " + name + "\n" + kEmail +
         "type " + email + "\n" + kPassword + "type " + password + "\n" + kSend + "wait 12\n";
}
inline std::string SignIn(const std::string& email, const std::string& password) {
  return std::string(kSideMenu) + "wait 0.5\n" + kSideRegister + "wait 1\n" + kHaveAccount + "wait 1\n" + kEmail + "type " +
         email + "\n" + kPassword + "type " + password + "\n" + kSend + "wait 8\n";
}
}  // namespace steps

class WindowJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/historias-window-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    std::string error;
    ASSERT_TRUE(x.Start(dir, screenWidth, screenHeight, &error)) << error;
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
    serverArgs = {"--port", std::to_string(backend_test::FreePort()), "--seed", (dir / "seed.json").string(), "--settings",
                  std::string(HISTORIAS_ROOT) + "/server/settings.json"};
    ASSERT_TRUE(server.Start((dir / "server").string(), serverArgs)) << "the journey's server did not start";
    backend.host = "127.0.0.1";
    backend.port = server.port();
    backend.baseUrl = "http://127.0.0.1:" + std::to_string(backend.port);
    backend.apiKey = backend_test::ServerProcess::kApiKey;
    backend_test::WriteAppBackendConfig(backend, (dir / "backend.json").string());
  }
  // The challenges' videos from the journey's server too (its stand-in of the video service),
  // as `scripts/run` sets the app up; without it the app plays its own clip.
  void UseServerVideos() {
    std::ifstream settings(std::string(HISTORIAS_ROOT) + "/server/settings.json");
    const nlohmann::json key = nlohmann::json::parse(settings, nullptr, false);
    std::ifstream in(dir / "backend.json");
    nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    in.close();
    ASSERT_TRUE(key.is_object() && config.is_object());
    config["videoServiceBase"] = backend.baseUrl;
    config["videoKey"] = key.value("videoApiKey", "");
    std::ofstream(dir / "backend.json") << config.dump();
  }
  // The journey's server back on its port and data after it was killed.
  void RestartPrivateServer() {
    ASSERT_TRUE(server.Start((dir / "server").string(), serverArgs)) << "the journey's server did not come back";
    ASSERT_EQ(server.port(), backend.port);
  }

  // Starts the app on `script` in the window; it runs until the script ends.
  void Start(journey::Child& app, const std::string& name, const std::string& script) {
    // The main menu's challenge video ends by opening the stories: a journey that does not look
    // at it turns it off (the intro's switch), so its taps on the main menu stay there.
    if (!videos) {
      fs::create_directories(dir / "data");
      platform::SettingsStore(dir / "data" / "settings.db").SetInt("videos", 1);
    }
    {
      std::ofstream out(dir / (name + ".txt"));
      out << script;
      out.close();
      ASSERT_TRUE(out) << "cannot write the script into " << dir;
    }
    std::vector<std::string> argv = {APP_BINARY, "--renderer", renderer, "--data-dir", (dir / "data").string(),
                                     "--config", (dir / "backend.json").string()};
    argv.insert(argv.end(), appArgs.begin(), appArgs.end());
    argv.insert(argv.end(), {"--script", (dir / (name + ".txt")).string()});
    std::vector<std::string> env = {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
    if (ownHome) {
      fs::create_directories(Home());
      env.insert(env.end(), {"HOME=" + Home().string(), "XDG_CONFIG_HOME=" + (Home() / ".config").string()});
    }
    ASSERT_TRUE(app.Start(argv, env, dir / (name + ".log")));
  }
  // Runs the app on `script` to its end; its exit code.
  int Run(const std::string& name, const std::string& script) {
    journey::Child app;
    Start(app, name, script);
    if (::testing::Test::HasFatalFailure()) return -1;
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
  // Keys typed through the X server into the focused window.
  bool Type(const std::string& text) {
    const std::string cmd = "DISPLAY=" + x.Display() + " xdotool type -- '" + text + "' >>" +
                            (dir / "xdotool.log").string() + " 2>&1";
    return text.find('\'') == std::string::npos && std::system(cmd.c_str()) == 0;
  }
  // Keys pressed through the X server in the focused window (xdotool's key names).
  bool Key(const std::string& keys) {
    const std::string cmd = "DISPLAY=" + x.Display() + " xdotool key " + keys + " >>" + (dir / "xdotool.log").string() + " 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  fs::path Home() const { return dir / "home"; }
  std::string Log(const std::string& name) const {
    std::ifstream in(dir / (name + ".log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  int screenWidth = 1280, screenHeight = 720;  // the X server's screen; set before SetUp
  std::string renderer = "gl";  // the accelerated renderer (Mesa here)
  bool videos = false;          // the main menu's challenge video
  bool ownHome = false;         // HOME (and so the Pictures folder) in the journey's folder
  std::vector<std::string> appArgs;  // more of the app's options, such as --scene
  fs::path dir;
  journey::Xvfb x;
  backend_test::BackendEnv backend;
  backend_test::ServerProcess server;
  std::vector<std::string> serverArgs;
};

// Journeys whose drawing is checked on both renderers.
class BothRenderers : public WindowJourney, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    renderer = GetParam();
    WindowJourney::SetUp();
  }
};

}  // namespace journey
