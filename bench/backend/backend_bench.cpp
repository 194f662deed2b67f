// Benchmarks: a signed-in start until the profile is ready, and the cache's hit path.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include "backend/cache.h"
#include "backend_test_app.h"
#include "server_process.h"

namespace backend_test {
namespace {

struct Account {
  std::string uid, token, refresh;
};

ServerProcess& Server() {
  static ServerProcess server;
  static bool started = server.Start(MakeTempDir(), {"--rules", HISTORIAS_ROOT "/server/database.rules.json",
                                                     "--seed", HISTORIAS_ROOT "/server/seed.json"});
  if (!started) std::abort();
  return server;
}

BackendConfig Config() {
  return LocalConfig("http://127.0.0.1:" + std::to_string(Server().port()), ServerProcess::kApiKey);
}

Account MakeAccount() {
  TestApp app(Config());
  int ok = 0;
  Listen<bool> listen(Events::OnSignUp, [&](bool v) { ok += v; });
  app.client->SignUpUserEmail("Bench", "bench-" + std::to_string(::getpid()) + "@historias.test", "clave-bench-1");
  if (!app.Until([&] { return ok == 1; })) std::abort();
  app.Settle();
  return {app.user->userDataInDatabase.uid, app.user->token, app.user->refreshToken};
}

// From the app state's first frame to a profile with its balance, likes, prized films and prize
// table, for a user signed in on an earlier run. Reports the requests that took.
void BM_SignedInStartToReadyProfile(benchmark::State& state) {
  static const Account account = MakeAccount();
  std::string refresh = account.refresh;
  size_t requests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto app = std::make_unique<TestApp>(Config(), [&](platform::SettingsStore& s) {
      s.SetString("uid", account.uid);
      s.SetString("refreshToken", refresh);
    });
    state.ResumeTiming();
    // The refresh waits 2 s of app time; big steps skip the wait, not the network.
    const bool ready = app->Until(
        [&] {
          return app->user->scoreLoaded && app->user->tokenUpdateDone && !app->user->prizes.empty() &&
                 app->client->Http().PendingCount() == 0;
        },
        600.0, 0.5);
    if (!ready) state.SkipWithError("profile never became ready");
    requests = app->client->RequestCount();
    refresh = app->user->refreshToken;  // refresh tokens are renewed on every refresh
  }
  state.counters["requests"] = static_cast<double>(requests);
}
BENCHMARK(BM_SignedInStartToReadyProfile)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CacheHitFilmOf25Keyframes(benchmark::State& state) {
  engine::Engine engine;
  auto* cache = engine.CreateNode("cache")->AddComponent<Cache>();
  std::vector<SceneData> film(25);
  for (auto& scene : film) {
    scene.Init();
    for (int i = 0; i < 50; ++i) scene.all->push_back("objects/cat|1.234567|-2.5|0.25|False|1|0|o|" + std::to_string(i));
  }
  cache->AddToFilmCache("film", film);
  for (auto _ : state) benchmark::DoNotOptimize(cache->GetCacheFilmData("film"));
}
BENCHMARK(BM_CacheHitFilmOf25Keyframes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace backend_test

BENCHMARK_MAIN();
