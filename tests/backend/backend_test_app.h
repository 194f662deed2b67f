// A headless app state with the backend managers, a real settings store and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data.h"
#include "backend_env.h"
#include "../platform/temp_dir.h"
#include "app/events.h"
#include "app/settings.h"
#include "backend/admin_data.h"
#include "backend/backend_client.h"
#include "backend/backend_config.h"
#include "backend/user_data.h"
#include "community/install.h"
#include "community/themes_manager.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "platform/json.h"
#include "platform/settings_store.h"

namespace backend_test {

inline BackendConfig LocalConfig(const std::string& baseUrl, const std::string& apiKey) {
  BackendConfig c;
  c.databaseURL = baseUrl;
  c.AuthKey = apiKey;
  c.accountBase = baseUrl + "/www.googleapis.com/";
  c.accountsBase = baseUrl + "/identitytoolkit.googleapis.com/";
  c.tokenBase = baseUrl + "/securetoken.googleapis.com/";
  c.adminIds = {"AdminHistoriasDesafiosCuenta"};
  c.mirelAccountId = "MirelOficialHistoriasCuenta1";
  c.defaultThemeId = "-NhHistoriasPrivadas";
  return c;
}

// Subscribes a lambda to one event for the lifetime of this object.
template <class... Args>
class Listen {
 public:
  Listen(Multicast<Args...>& event, std::function<void(Args...)> fn) : event_(event) {
    event_.Add(this, "test", std::move(fn));
  }
  ~Listen() { event_.Remove(this, "test"); }

 private:
  Multicast<Args...>& event_;
};

// The shared test server's address, or a failed assertion naming why it is missing.
inline void RequireBackend(BackendEnv* env, BackendConfig* config) {
  std::string error;
  const auto loaded = LoadBackendEnv(&error);
  ASSERT_TRUE(loaded.has_value()) << error;
  *env = *loaded;
  *config = LocalConfig(env->baseUrl, env->apiKey);
}

// The identity emulator's address from the fixture's info file (IDENTITY_EMULATOR_INFO). False
// with `*skip` set when the fixture reports the emulator unavailable; a failed assertion when the
// file is missing or names no address.
inline bool RequireEmulator(BackendConfig* config, std::string* skip) {
  const char* file = std::getenv("IDENTITY_EMULATOR_INFO");
  EXPECT_TRUE(file && *file) << "run through ctest (fixture identity_emulator)";
  if (!file || !*file) return false;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const auto info = platform::ParseJson(text.str()).value_or(nullptr);
  if (info.is_object() && info.contains("unavailable")) {
    *skip = "identity emulator unavailable: " + platform::GetString(info, "unavailable");
    return false;
  }
  const std::string base = platform::GetString(info, "baseUrl");
  EXPECT_FALSE(base.empty()) << file;
  if (base.empty()) return false;
  *config = LocalConfig(base, platform::GetString(info, "apiKey"));
  // The emulator serves identity only; database writes go nowhere and are only logged.
  config->databaseURL = "http://127.0.0.1:9";
  return true;
}

struct TestApp {
  // A fresh settings store in a private folder that goes away with the app.
  explicit TestApp(BackendConfig config, std::function<void(platform::SettingsStore&)> seedStore = nullptr)
      : engine(std::make_unique<engine::ManualClock>()) {
    store = std::make_unique<platform::SettingsStore>(dir.path() / "settings.db");
    if (seedStore) seedStore(*store);
    node = engine.CreateNode("AppState");
    Data::Config dc;
    dc.store = store.get();
    data = node->AddComponent<Data>(dc);
    settings = node->AddComponent<Settings>();
    data->settings = settings;
    themes = node->AddComponent<ThemesManager>();
    data->themesManager = themes;
    admin = node->AddComponent<AdminData>(config.adminIds, config.mirelAccountId);
    data->adminData = admin;
    client = node->AddComponent<FirebaseAuthManager>(config);
    data->firebaseAuthManager = client;
    user = node->AddComponent<UserData>(store.get(), "0123456789abcdef0123456789abcdef");
    data->userData = user;
    ConnectChallengePrizes(*themes, *user);
  }
  ~TestApp() { node->Destroy(); }

  // Runs frames (manual clock, `step` seconds each) until `done` holds, `seconds` of app time
  // have passed or a generous wall-clock limit is hit, letting real answers arrive in between.
  bool Until(const std::function<bool()>& done, double seconds = 600.0, double step = 0.05) {
    const auto wallLimit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (double t = 0; t < seconds && std::chrono::steady_clock::now() < wallLimit; t += step) {
      engine.Step(step);
      if (done()) return true;
      client->Http().Wait(5);
    }
    engine.Step(step);
    return done();
  }
  // Lets every request in flight finish (and whatever they trigger at once).
  void Settle(double seconds = 0.5) {
    // Tiny steps: waiting on the network should not move the app's clock past its timers.
    Until([this] { return client->Http().PendingCount() == 0; }, 600.0, 0.001);
    Until([] { return false; }, seconds);
  }

  platform_test::TempDir dir;  // declared first: it outlives the store inside it
  engine::Engine engine;
  std::unique_ptr<platform::SettingsStore> store;
  engine::Node* node = nullptr;
  Data* data = nullptr;
  Settings* settings = nullptr;
  ThemesManager* themes = nullptr;
  AdminData* admin = nullptr;
  FirebaseAuthManager* client = nullptr;
  UserData* user = nullptr;
};

}  // namespace backend_test
