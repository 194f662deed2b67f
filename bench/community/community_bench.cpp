// Challenge browsing against a private local server, on the real headless engine and UI kit:
// - from a tap on a challenge to its first page of 10 stories drawn with their thumbnails:
//   the frames after the answer arrives (goal: at most 3), and for a page from the cache (goal:
//   drawn in the next frame);
// - the client's memory after browsing 50 pages, with the response cache's bound.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

#include "community/stories_ui.h"
#include "community_app.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "platform/base64.h"
#include "server_process.h"
#include "ui/scroll_list.h"

namespace community_test {
namespace {

constexpr int kThemes = 50;
constexpr int kFilmsPerTheme = 10;

backend_test::ServerProcess& Server() {
  static backend_test::ServerProcess server;
  static bool started = server.Start(backend_test::MakeTempDir(), {"--seed", HISTORIAS_ROOT "/server/seed.json"});
  if (!started) std::abort();
  return server;
}

BackendConfig Config() {
  return backend_test::LocalConfig("http://127.0.0.1:" + std::to_string(Server().port()),
                                   backend_test::ServerProcess::kApiKey);
}

std::string ThemeId(int i) { return "-BenchTheme" + std::to_string(1000 + i); }

// A 320 x 180 thumbnail with some detail, as a film's first keyframe gives.
std::string Thumbnail(int seed) {
  engine::Image image(320, 180);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x)
      image.SetPixel(x, y, {static_cast<uint8_t>((x * 3 + seed * 40) & 0xff), static_cast<uint8_t>((y * 5 + x / 7) & 0xff),
                            static_cast<uint8_t>(((x ^ y) + seed) & 0xff), 255});
  std::string error;
  const auto png = image.EncodePng(&error);
  return platform::Base64Encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

// Ten films under each of the benchmark's challenges, made once by one child.
void SeedChallenges() {
  static bool done = false;
  if (done) return;
  done = true;
  CommunityApp app(Config());
  if (!app.SignUp("bench")) std::abort();
  const std::string uid = app.user->userDataInDatabase.uid;
  for (int t = 0; t < kThemes; ++t) {
    for (int f = 0; f < kFilmsPerTheme; ++f) {
      ScenesData::ServerFilmData record;
      record.thumb = Thumbnail(t * kFilmsPerTheme + f);
      record.name = "Historia " + std::to_string(f);
      record.userID = uid;
      app.client->SaveFilmDataToServer(ThemeId(t), "-BenchFilm" + std::to_string(100000 + t * kFilmsPerTheme + f), record);
    }
    app.Settle(0.0);
  }
}

long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(4096, '\n');
  }
  return 0;
}

struct Browser {
  Browser() : app(Config()) {
    panel = BuildUsersStoriesPanel(app.Screen());
    panel->Init();
    app.engine.Step(1.0 / 60.0);
  }
  // Every thumbnail of the page is on its card.
  bool PageShown(size_t count) const {
    if (panel->container->RowCount() != count) return false;
    for (engine::Node* row : panel->container->Rows()) {
      auto* story = row->GetComponent<StoryButton>();
      if (!story || !story->thumb || !story->thumb->texture) return false;
    }
    return true;
  }
  // Chooses challenge `t` and asks for page 0; returns the frames from the one in which the
  // answer was handled to the one that drew the page (1: drawn in the answer's own frame).
  int Open(int t, ShowType type, bool* fromCache) {
    auto theme = std::make_shared<ThemesManager::Theme>();
    theme->id = ThemeId(t);
    app.themes->selectedTheme = theme;
    app.themes->showType = type;
    int frame = 0, answered = -1, shown = -1;
    Listen<> icons(Events::OnUpdateFilmIcon, [&] {
      if (answered < 0) answered = frame;
    });
    app.films->LoadThemeFilmMetadataFromServer(0);
    *fromCache = answered == 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Each step handles what arrived and then draws; the frame that filled the page drew it.
    while (shown < 0 && std::chrono::steady_clock::now() < limit) {
      ++frame;
      app.engine.Step(1.0 / 60.0);
      if (answered >= 0 && PageShown(kFilmsPerTheme)) shown = frame;
      else if (answered < 0) app.client->Http().Wait(2);
    }
    if (shown < 0) return -1;
    return answered == 0 ? shown : shown - answered + 1;
  }

  CommunityApp app;
  UsersStories* panel = nullptr;
};

void BM_TapToFirstPageOf10Drawn(benchmark::State& state) {
  SeedChallenges();
  Browser browser;
  int worstAfterAnswer = 0, worstCached = 0, t = 0;
  for (auto _ : state) {
    browser.app.cache->ClearThemesCache();
    bool cached = false;
    const int frames = browser.Open(t++ % kThemes, ShowType::BEST, &cached);
    if (frames < 0 || cached) state.SkipWithError("the page never arrived from the server");
    worstAfterAnswer = std::max(worstAfterAnswer, frames);
    state.PauseTiming();
    const int again = browser.Open((t - 1) % kThemes, ShowType::BEST, &cached);
    if (!cached) state.SkipWithError("the second tap was not served from the cache");
    worstCached = std::max(worstCached, again);
    state.ResumeTiming();
  }
  state.counters["frames_after_answer_max"] = worstAfterAnswer;  // goal: <= 3
  state.counters["cached_page_frames_max"] = worstCached;        // goal: 1 (the next frame)
}
BENCHMARK(BM_TapToFirstPageOf10Drawn)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_MemoryAfterBrowsing50Pages(benchmark::State& state) {
  SeedChallenges();
  for (auto _ : state) {
    Browser browser;
    const long before = RssKb();
    bool cached = false;
    for (int p = 0; p < 50; ++p)
      if (browser.Open(p % kThemes, ShowType::BEST, &cached) < 0) state.SkipWithError("a page never arrived");
    const long after = RssKb();
    size_t pages = 0;
    for (const auto& entry : browser.app.cache->bestThemesFilmsDataCache) pages += entry.filmsDataPage.size();
    state.counters["rss_growth_kb"] = static_cast<double>(after - before);
    state.counters["rss_kb"] = static_cast<double>(after);
    state.counters["cached_pages"] = static_cast<double>(pages);
    state.counters["cache_bound_pages"] = static_cast<double>(2 * Cache::kMaxPagesPerOrder);
    state.counters["cache_bound_films"] = static_cast<double>(Cache::kMaxFilms);
  }
}
BENCHMARK(BM_MemoryAfterBrowsing50Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace community_test

BENCHMARK_MAIN();
