// The market with every item of the seeded catalogues plus the shipped ones (about 200, each
// with its preview), on the real headless engine and UI kit at 1280 x 720:
// - the first opening, the garment previews not decoded yet (props and backgrounds come with
//   the catalogue, as in the app) (goal: under 100 ms);
// - opening it again (goal: within one frame, 16.7 ms);
// - a frame while the grid is dragged, at once after the first opening while the pictures out of
//   sight still come in (/0), and once they all have (/1) (goal: 95th percentile at most
//   16.7 ms, 60 frames a second).
// Each figure is the wall time from the event to the end of the frame that shows it; "ratio" is
// the figure over its goal (below 1 meets it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "app/data.h"
#include "app/events.h"
#include "backend/user_data.h"
#include "economy/catalogues_data.h"
#include "economy/economy_managers.h"
#include "economy/inventory.h"
#include "economy/items.h"
#include "economy/ui_market.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/ui_canvas.h"
#include "platform/json.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1000.0 / 60.0;

CataloguesData::Records AllCatalogues() {
  CataloguesData::Records records;
  for (const char* file : {HISTORIAS_ROOT "/server/seed.json", HISTORIAS_ROOT "/assets/data/catalogue.json"}) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    const auto json = platform::ParseJson(s.str()).value_or(platform::Json::object());
    const platform::Json* catalogues = platform::GetMember(json, "database");
    catalogues = catalogues ? platform::GetMember(*catalogues, "catalogos") : &json;
    if (!catalogues || !catalogues->is_object()) continue;
    for (const auto& [key, value] : catalogues->items())
      records.emplace_back(std::string(file).find("seed") != std::string::npos ? key : "shipped_" + key, value);
  }
  return records;
}

struct MarketApp {
  MarketApp() {
    engine.SetBackend(std::make_unique<engine::HeadlessBackend>(1280, 720));
    node = engine.CreateNode("AppState");
    Data::Config config;
    config.reloadLocal = true;  // the catalogue is handed in
    data = node->AddComponent<Data>(config);
    data->userData = node->AddComponent<UserData>(nullptr, "bench");
    data->items = node->AddComponent<Items>();
    data->cataloguesData = node->AddComponent<CataloguesData>();
    data->inventory = node->AddComponent<Inventory>(nullptr);
    engine::Node* overlays = engine.CreateNode("Overlays");
    overlays->AddComponent<engine::Canvas>();
    BuildEconomyOverlays(engine, *overlays);
    market = overlays->GetComponentInChildren<UIMarket>(true);
    const auto records = AllCatalogues();
    data->cataloguesData->OnLoadCatalogueFromServer(&records, true);
    engine.Step(1.0 / 60.0);
  }
  double OpenMs() {
    const auto t0 = Clock::now();
    Events::OnOpenMarket.Invoke(MenuData::MenuCategories::MAIN);
    engine.Step(1.0 / 60.0);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }

  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  engine::Node* node = nullptr;
  Data* data = nullptr;
  UIMarket* market = nullptr;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_MarketFirstOpen(benchmark::State& state) {
  std::vector<double> ms;
  size_t items = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::Resources::Default().ClearCache();  // every preview is decoded again
    auto app = std::make_unique<MarketApp>();
    state.ResumeTiming();
    ms.push_back(app->OpenMs());
    items = app->market->Buttons().size();
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["median_ms"] = Median(ms);
  state.counters["ratio"] = Median(ms) / 100.0;
  state.counters["goal"] = 1.0;
}
BENCHMARK(BM_MarketFirstOpen)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_MarketOpenAgain(benchmark::State& state) {
  MarketApp app;
  app.OpenMs();
  std::vector<double> ms;
  for (auto _ : state) {
    app.market->Close();
    app.engine.Step(1.0 / 60.0);
    ms.push_back(app.OpenMs());
  }
  state.counters["median_ms"] = Median(ms);
  state.counters["ratio"] = Median(ms) / kFrame;
  state.counters["goal"] = 1.0;
}
BENCHMARK(BM_MarketOpenAgain)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_MarketScrollFrame(benchmark::State& state) {
  MarketApp app;
  app.OpenMs();
  if (state.range(0))  // every picture in: the pictures come a few a frame
    while (std::any_of(app.market->Buttons().begin(), app.market->Buttons().end(),
                       [](const auto& b) { return b && !b->HasPicture(); }))
      app.engine.Step(1.0 / 60.0);
  engine::Input& input = app.engine.GetInput();
  const engine::Vec2 start{640, 520};
  input.InjectMouseDown(start);
  app.engine.Step(1.0 / 60.0);
  std::vector<double> ms;
  float y = start.y;
  float dir = -6.0f;
  for (auto _ : state) {
    y += dir;
    if (y < 180 || y > 560) dir = -dir;
    const auto t0 = Clock::now();
    input.InjectMouseMove({640, y});
    app.engine.Step(1.0 / 60.0);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  input.InjectMouseUp({640, y});
  app.engine.Step(1.0 / 60.0);
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = Median(ms);
  state.counters["p95_ms"] = ms.empty() ? 0 : ms[ms.size() * 95 / 100];
  state.counters["ratio"] = (ms.empty() ? 0 : ms[ms.size() * 95 / 100]) / kFrame;
  state.counters["goal"] = 1.0;
}
BENCHMARK(BM_MarketScrollFrame)->Arg(0)->Arg(1)->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
