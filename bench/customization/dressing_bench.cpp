// Dressing speed: a whole customization string onto a figure, and the model's SVG layers
// rasterized for the first time and again from the cache.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "customization/avatar_customizer.h"
#include "customization/avatar_model.h"
#include "customization/colors_manager.h"
#include "customization/customization_string.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/resources.h"

namespace {

// Times two paths over one asset root. In the first, CustomizationString::Read parses an outfit
// and calls back into a Figure, which passes garments, colour and sex to an AvatarCustomizer on a
// model built in a bare engine. In the second, a model's node tree is flattened into picture
// names, which are then loaded one by one. Both load their pictures once before the loop.
const std::string kAssets = std::string(HISTORIAS_ROOT) + "/assets";
const char* kFullString =
    "0*19*g*hair:1:3*dress:7:2*pants:2:1*shoe:2:4*hat:2:1*glasses:3:2*accesories:2:0*eyes:1:4*skinbasic:1:2*ex_1*";

// Hands the reader's pieces to a real dresser, as the avatar actor does.
class Figure : public CustomizationTarget {
 public:
  // Borrows the dresser, which belongs to its node and must outlive each call made here.
  explicit Figure(AvatarCustomizer* d) : dresser(d) {}
  void SetRecordId(int id) override { dresser->standaloneId = id; }
  // Expressions and actions are dropped, so they add nothing to the timing beyond their parsing.
  void ShowExpression(const std::shared_ptr<SOExpData>&) override {}
  void PlayAction(const std::shared_ptr<SOActionData>&) override {}
  void SetSex(sexs s) override { dresser->data.sex = s; }
  sexs GetSex() const override { return dresser->data.sex; }
  void Dress(const std::vector<std::shared_ptr<CustomizationData>>& items, int colour) override {
    dresser->OnCustomize(dresser->AvatarId(), items);
    dresser->OnColorize(dresser->AvatarId(), items, colour);
  }
  AvatarCustomizer* dresser;
};

// Walks depth first, parent before children: a bare root holding A (with child C) and B gives A,
// C, B. Repeated pictures are kept.
std::vector<std::string> Pictures(const AvatarModel::NodeSpec& n, std::vector<std::string> out = {}) {
  if (!n.sprite.empty()) out.push_back(n.sprite);
  // The list is moved down and assigned back, so one vector grows without being copied at each
  // node.
  for (const auto& c : n.children) out = Pictures(c, std::move(out));
  return out;
}

void BM_DressFromFullString(benchmark::State& state) {
  // Must come before the model is instantiated, which is handed these same default resources.
  engine::Resources::Default().SetRoot(kAssets);
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine::Node* app = engine.CreateNode("app");
  auto* colors = app->AddComponent<ColorsManager>();
  colors->LoadFolder(kAssets + "/palettes");
  auto* customizer = app->AddComponent<Customizer>();
  customizer->LoadShipped();
  auto* items = app->AddComponent<Items>();
  items->LoadConfigured(std::filesystem::path(kAssets) / "data");
  engine::Node* holder = engine.CreateNode("avatar");
  AvatarModel::Shipped(sexs::GIRL)->Instantiate(engine, holder, engine::Resources::Default(), &AvatarModel::ShippedClips());
  auto* dresser = holder->AddComponent<AvatarCustomizer>();
  dresser->colorsManager = colors;
  dresser->Init();
  Figure figure(dresser);
  CustomizationString::Read(kFullString, *items, *customizer, figure);  // pictures into the cache
  // Each pass puts the same outfit on a figure already wearing it.
  for (auto _ : state) benchmark::DoNotOptimize(CustomizationString::Read(kFullString, *items, *customizer, figure));
  // Destroys the dresser's node, so the figure must not be used after this.
  engine.DestroyAll();
}
BENCHMARK(BM_DressFromFullString)->Unit(benchmark::kMicrosecond);

void BM_RasterizeModelLayers(benchmark::State& state, bool cached) {
  std::string error;
  auto model = AvatarModel::Load(kAssets + "/models/girl.json", error);
  const auto pictures = Pictures(model->root);
  engine::Resources warm(kAssets);
  for (const auto& p : pictures) warm.LoadTexture(p);
  for (auto _ : state) {
    // Built anew each pass so nothing is cached yet; the cached run pays for this construction
    // too.
    engine::Resources fresh(kAssets);
    engine::Resources& res = cached ? warm : fresh;
    for (const auto& p : pictures) benchmark::DoNotOptimize(res.LoadTexture(p));
  }
  state.counters["layers"] = static_cast<double>(pictures.size());
}
BENCHMARK_CAPTURE(BM_RasterizeModelLayers, first, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RasterizeModelLayers, cached, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
