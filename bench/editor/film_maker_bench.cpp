// Film maker costs, each against its own baseline (see CMakeLists.txt for what and how).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/data.h"
#include "app/ui_manager.h"
#include "customization/colors_manager.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "editor/avatars_in_inventory.h"
#include "editor/film_maker_scene.h"
#include "editor/film_maker_ui.h"
#include "editor/palettes.h"
#include "editor/scenario.h"
#include "editor/timeline.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene_renderer.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Assets() { return std::string(HISTORIAS_ROOT) + "/assets"; }

// The film maker as the app builds it, drawn headless at 1280x720 on a 1/60 s clock.
class FilmMaker {
 public:
  FilmMaker() : engine_(std::make_unique<engine::ManualClock>(1.0 / 60)) {
    engine::Resources::Default().SetRoot(Assets());
    engine_.SetBackend(std::make_unique<engine::HeadlessBackend>(1280, 720));
    engine::Node* app = engine_.CreateNode("App");
    Data* data = app->AddComponent<Data>(Data::Config{});
    data->items = items = app->AddComponent<Items>();
    items->LoadConfigured(Assets() + "/data");
    items->AddShippedItems(Assets() + "/data/catalogue.json");
    data->customizer = app->AddComponent<Customizer>();
    data->customizer->LoadShipped();
    data->colorsManager = app->AddComponent<ColorsManager>();
    data->colorsManager->LoadFolder(Assets() + "/palettes");
    data->scenesData = store = app->AddComponent<ScenesData>();
    FilmMakerScene::Build(engine_);
    Frames(3);
    ui = UIManager::Instance();
  }
  ~FilmMaker() { engine_.DestroyAll(); }

  // Untimed frames are drawn to the end too, as a window's buffer swap waits for each: else
  // their drawing, queued, lands in the next timed frame (a run-up of 76 frames made the first
  // frame of playback cost half a second).
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine_.RunFrame();
      engine::SceneRenderer::DeviceFor(engine_).Finish();
    }
  }
  // Seconds of one frame, drawn to the end: the renderer may draw after the frame returns (the
  // software one on threads of its own), and a window's buffer swap waits for it, so a frame
  // counts until its last pixel is out.
  double TimedFrame() {
    const auto t0 = Clock::now();
    engine_.RunFrame();
    engine::SceneRenderer::DeviceFor(engine_).Finish();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }

  // Three keyframes on one background; every avatar walks between the first two.
  void WalkingFilm(int avatars) {
    std::string a = "0#", b = "0#";
    for (int i = 0; i < avatars; ++i) {
      const std::string look = items->avatars[static_cast<size_t>(i) % items->avatars.size()]->customizationSerialized;
      const std::string rest = look.substr(look.find('*'));
      const std::string y = std::to_string(-4 + 2 * (i % 3));
      if (i) a += '&', b += '&';
      a += std::to_string(i) + "|" + std::to_string(-18 + 3 * i) + "|" + y + "|0|0|0.8|False|a|" + std::to_string(i) + rest;
      b += std::to_string(i) + "|" + std::to_string(-14 + 3 * i) + "|" + y + "|0|0|0.8|False|a|" + std::to_string(i) + rest;
    }
    store->scenes.clear();
    for (const std::string& text : {a, b, b}) {
      SceneData s;
      s.Deserialize(text);
      store->scenes.push_back(s);
    }
    store->currentSceneId = 1;
    store->AddSceneObjectsToScene(true);
    ui->filmMakerUI->timeline->Reset();
    Frames(2);
  }

  engine::Engine engine_;
  Items* items = nullptr;
  ScenesData* store = nullptr;
  UIManager* ui = nullptr;
};

// A keyframe change during playback with 10 walking avatars: every frame of the walk and the
// change that ends it, over the same stage standing still. Goal: at most 1.2x.
void BM_PlaybackWithWalkers(benchmark::State& state) {
  FilmMaker fm;
  fm.WalkingFilm(10);
  double still = 0, playing = 0;
  long stillFrames = 0, playingFrames = 0;
  for (auto _ : state) {
    fm.ui->filmMakerUI->OnTimelinePlay(false);
    fm.Frames(2);
    for (int i = 0; i < 60; ++i, ++stillFrames) still += fm.TimedFrame();
    fm.ui->filmMakerUI->OnTimelinePlay(true);
    fm.Frames(76);  // 1.27 s into keyframe 1: the walk starts at 1.33 s
    for (int i = 0; i < 60 && fm.ui->filmMakerUI->state == FilmMakerUI::states::PLAYING; ++i, ++playingFrames)
      playing += fm.TimedFrame();  // the walk, then keyframe 2 replacing the walkers
  }
  state.counters["still_ms"] = 1e3 * still / static_cast<double>(stillFrames);
  state.counters["playing_ms"] = 1e3 * playing / static_cast<double>(playingFrames);
  state.counters["ratio"] = (playing / static_cast<double>(playingFrames)) / (still / static_cast<double>(stillFrames));
  state.counters["goal"] = 1.2;
}
BENCHMARK(BM_PlaybackWithWalkers)->Unit(benchmark::kMillisecond)->Iterations(5);

// The timeline's own step per frame (clock, end check, playhead), with no film panel behind
// it. Goal: under 0.1 ms.
void BM_TimelineStep(benchmark::State& state) {
  FilmMaker fm;
  Timeline* timeline = fm.ui->filmMakerUI->timeline;
  timeline->filmMakerUI = nullptr;
  fm.store->scenes.assign(25, SceneData());
  timeline->Reset();
  timeline->JumpTo(1);
  for (auto _ : state) {
    timeline->Advance(1.0f / 60.0f);
    if (timeline->timer > timeline->totalTimer * 0.9f) timeline->JumpTo(1);
  }
}
BENCHMARK(BM_TimelineStep)->Unit(benchmark::kMicrosecond);

// Opening a palette of 60 items after the first time, drawn. Goal: under one frame (16 ms).
void BM_OpenPaletteOf60(benchmark::State& state) {
  FilmMaker fm;
  auto& stickers = fm.items->stickers;
  while (stickers.size() < 59) stickers.push_back(std::make_shared<SOIconData>(*stickers[stickers.size() % 20]));
  UIObjects* palette = fm.ui->objects;
  palette->SetActive(true);  // the first time rasterises the button shapes
  fm.Frames(1);
  double built = 0, drawn = 0;
  long n = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    palette->SetActive(true);
    built += std::chrono::duration<double>(Clock::now() - t0).count();
    drawn += fm.TimedFrame();  // laid out and drawn once
    ++n;
    state.PauseTiming();
    palette->Close();
    fm.Frames(1);
    state.ResumeTiming();
  }
  state.counters["built_ms"] = 1e3 * built / static_cast<double>(n);
  state.counters["drawn_ms"] = 1e3 * drawn / static_cast<double>(n);
  state.counters["ratio"] = 1e3 * (built + drawn) / static_cast<double>(n) / 16.0;
  state.counters["goal"] = 1.0;
}
BENCHMARK(BM_OpenPaletteOf60)->Unit(benchmark::kMillisecond);

// A film maker frame with the characters' palette open, every preset character live (12
// pictures a second), over the same frame with it closed. Goal: at most 1.3x. Also the live
// palette over the same palette whose pictures stand still (drawn once as it opened): what
// the live pictures themselves cost.
void BM_FrameWithCharactersPalette(benchmark::State& state) {
  FilmMaker fm;
  fm.WalkingFilm(4);
  AvatarsInInventory* stands = fm.engine_.FindComponent<AvatarsInInventory>(true);
  if (!stands) {
    state.SkipWithError("no stands");
    return;
  }
  const float rate = stands->fps;
  double closed = 0, still = 0, live = 0;
  long frames = 0, portraits = 0;
  auto openFor = [&](float fps, double& sum) {
    fm.ui->avatars->Close();
    fm.Frames(1);
    stands->fps = fps;
    fm.ui->avatars->SetActive(true);
    fm.Frames(2);
    const long before = stands->Draws();
    for (int i = 0; i < 30; ++i) sum += fm.TimedFrame();
    return stands->Draws() - before;
  };
  // Once before measuring: the software renderer compiles its shaders for what a frame draws
  // the first time (the palette's kept picture, the pictures' texture), a one-off.
  double warmUp = 0;
  openFor(rate, warmUp);
  for (auto _ : state) {
    fm.ui->avatars->Close();
    fm.Frames(2);
    for (int i = 0; i < 30; ++i) closed += fm.TimedFrame();
    openFor(1.0f, still);  // due again only after the half second measured
    portraits += openFor(rate, live);
    frames += 30;
  }
  const double n = static_cast<double>(frames);
  state.counters["closed_ms"] = 1e3 * closed / n;
  state.counters["still_ms"] = 1e3 * still / n;
  state.counters["live_ms"] = 1e3 * live / n;
  state.counters["live_over_still"] = live / still;
  // Eight characters at 12 pictures a second, all together, come to 1.6 a frame.
  state.counters["portraits_per_frame"] = static_cast<double>(portraits) / n;
  state.counters["ratio"] = live / closed;
  // The palette's shapes kept as one picture: drawn anew only when they changed.
  state.counters["layer_redraws"] = static_cast<double>(engine::SceneRenderer::DeviceFor(fm.engine_).LayerRedraws());
  state.counters["goal"] = 1.3;
}
BENCHMARK(BM_FrameWithCharactersPalette)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
