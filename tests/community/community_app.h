// A headless app state with the backend managers, the film store and the challenge list, on a
// real settings store, talking to the shared local server; accounts of several kinds.
#pragma once

#include <httplib.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "backend/cache.h"
#include "backend_test_app.h"
#include "engine/camera.h"
#include "engine/headless_backend.h"
#include "engine/resources.h"
#include "engine/ui_canvas.h"
#include "community/films_cloud.h"
#include "film/scenes_data.h"

namespace community_test {

using backend_test::Listen;

inline std::string UniqueEmail(const std::string& tag) {
  static int n = 0;
  return tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "@community.test";
}

struct CommunityApp : backend_test::TestApp {
  explicit CommunityApp(const BackendConfig& config, std::function<void(platform::SettingsStore&)> seed = nullptr)
      : TestApp(config, std::move(seed)) {
    cache = node->AddComponent<Cache>();
    data->cache = cache;
    themes->paginationLimit = 10;
    themes->defaultThemeId = config.defaultThemeId;
    films = node->AddComponent<ScenesData>();
    films->store = store.get();
    films->dataFolder = dir.path() / "data";
    films->defaultThemeId = config.defaultThemeId;
    data->scenesData = films;
    cloud = node->AddComponent<FilmsCloud>();
    films->cloud = cloud;
    user->migrateFilmsToServer = [this] { films->MigrateFilmDataToServer(); };
    // As the app state wires it: a like changes the film being played.
    user->currentFilm = [this]() -> std::optional<UserData::LikedFilm> {
      if (!films->currentFilmData) return std::nullopt;
      return UserData::LikedFilm{films->currentFilmData->themeId, films->currentFilmData->id, &films->currentFilmData->likes};
    };
    Until([this] { return !themes->themes.empty(); }, 30.0);
  }

  // Signs up through the app; false when the account could not be made.
  bool SignUp(const std::string& tag, const std::string& username = "Nena") {
    int ok = 0, failed = 0;
    Listen<bool> listen(Events::OnSignUp, [&](bool v) { (v ? ok : failed)++; });
    client->SignUpUserEmail(username, UniqueEmail(tag), "clave-de-prueba-1");
    if (!Until([&] { return ok + failed > 0; }) || ok != 1) return false;
    Settle();
    return true;
  }
  bool SignIn(const std::string& email, const std::string& password) {
    int ok = 0, failed = 0;
    Listen<bool> listen(Events::OnLogin, [&](bool v) { (v ? ok : failed)++; });
    client->LoginUserByEmail(email, password);
    if (!Until([&] { return ok + failed > 0; }) || ok != 1) return false;
    Until([this] { return user->IsLogged(); }, 30.0);
    Settle();
    return user->IsLogged();
  }

  // A film of `keyframes` keyframes with a small thumbnail, as the film maker leaves it.
  void MakeFilm(const std::string& name, int keyframes, const std::string& prop = "objects/cat") {
    films->StartNewStory(name);
    films->scenes.clear();
    for (int i = 0; i < keyframes; ++i) {
      SceneData k;
      k.bgID = i + 1;
      k.Init();
      k.all->push_back(std::to_string(i) + "|0.5|1|0|0|1|False|o|" + prop);
      films->scenes.push_back(std::move(k));
    }
    films->currentFilmData->thumb = engine::Texture::FromImage(engine::Image(8, 6, {30, 160, 90, 255}));
  }
  // Saves the current film and waits for the backend's answer.
  bool Save() {
    std::optional<bool> result;
    films->SaveFilm([&](bool ok) { result = ok; });
    Until([&] { return result.has_value(); });
    Settle();
    return result.value_or(false);
  }

  // A headless screen with a camera and a canvas designed at 1280 x 720, for the panels.
  engine::Node* Screen() {
    if (canvas) return canvas;
    engine::Resources::Default().SetRoot(std::string(HISTORIAS_ROOT) + "/assets");
    engine.SetBackend(std::make_unique<engine::HeadlessBackend>(1280, 720));
    auto* cam = engine.CreateNode("camera")->AddComponent<engine::Camera>();
    cam->isMain = true;
    canvas = engine.CreateNode("canvas");
    canvas->AddComponent<engine::Canvas>();
    engine.Step(0.0);
    return canvas;
  }

  Cache* cache = nullptr;
  ScenesData* films = nullptr;
  FilmsCloud* cloud = nullptr;
  engine::Node* canvas = nullptr;
};

// The seeded administrator's and official account's sign-in, from the server's settings and the
// passwords it generated on its first start.
struct SeededAccount {
  std::string email, password;
};
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline std::optional<SeededAccount> Seeded(const backend_test::BackendEnv& env, const std::string& role) {
  const auto settings = platform::ParseJson(ReadAll(HISTORIAS_ROOT "/server/settings.json"));
  const auto generated = platform::ParseJson(ReadAll(env.seedPasswordsFile));
  if (!settings || !settings->is_object()) return std::nullopt;
  SeededAccount a;
  a.email = platform::GetString(*settings, role + "Email");
  a.password = platform::GetString(*settings, role + "Password");
  if (a.password.empty() && generated && generated->is_object()) a.password = platform::GetString(*generated, a.email);
  if (a.email.empty() || a.password.empty()) return std::nullopt;
  return a;
}

// Raw reads and writes of the shared server, for checking what the app stored.
inline platform::Json Get(const backend_test::BackendEnv& env, const std::string& path, const std::string& token = "") {
  httplib::Client c(env.host, env.port);
  const std::string target = path + ".json" + (token.empty() ? "" : "?auth=" + token);
  auto r = c.Get(target.c_str());
  if (!r) return nullptr;
  return platform::ParseJson(r->body).value_or(nullptr);
}

}  // namespace community_test
