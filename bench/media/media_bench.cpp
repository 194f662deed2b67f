// Export speed (a 10-keyframe story: its length over the time the export takes, goal at least
// 2x) and the main panel's video (frame time with the video playing over the same screen with it
// hidden, goal at most 1.3x). A screen where nothing moves is not drawn at all, so the hidden
// video's screen is measured both ways: idle (nothing drawn: hidden_ms) and drawn every frame
// (hidden_drawn_ms). The ratio is taken against the drawn one, what the menu costs whenever
// anything on it moves; ratio_vs_idle is the playing video against the idle screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "playback/film_export.h"
#include "playback/video_screen.h"
#include "ui/kit.h"

namespace {

const std::string kAssets = std::string(HISTORIAS_ROOT) + "/assets";
const std::string kSofi =
    "|0|0|0|1|False|a|0*0*g*hair:1:3*dress:1:0*pants:3:1*shoe:1:0*eyes:1:4*skinbasic:1:1*ex_0*";

std::vector<std::string> TenKeyframes() {
  std::vector<std::string> out;
  for (int i = 0; i < 10; ++i) {
    const int x = (i % 2 == 0) ? -6 : 4;
    out.push_back(std::to_string(i % 3) + "#0|" + std::to_string(x) + kSofi + "&1|" + std::to_string(-x / 2) +
                  "|0|0|0|1|False|o|objects/cat&2|3|2|0|0|1|False|o|objects/dog");
  }
  return out;
}

void BM_ExportTenKeyframeStory(benchmark::State& state) {
  const auto format = static_cast<platform::VideoExporter::Format>(state.range(0));
  auto dir = std::filesystem::temp_directory_path() / "historias-export-bench";
  std::filesystem::create_directories(dir);
  double film = 0, spent = 0;
  for (auto _ : state) {
    FilmExportOptions o;
    o.keyframes = TenKeyframes();
    o.assets = kAssets;
    o.format = format;
    o.out = dir / (std::string("story") + platform::VideoExporter::Extension(format));
    auto start = std::chrono::steady_clock::now();
    FilmExportResult r = ExportFilm(o);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.ok) state.SkipWithError(r.error.c_str());
    state.SetIterationTime(seconds);
    film += r.seconds;
    spent += seconds;
  }
  std::filesystem::remove_all(dir);
  state.counters["film_s"] = film / double(state.iterations());
  state.counters["ratio"] = spent > 0 ? film / spent : 0;  // film seconds per second spent
  state.counters["goal"] = 2;
  state.counters["goal_min"] = 1;
}
BENCHMARK(BM_ExportTenKeyframeStory)->Arg(0)->Arg(1)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

// A menu-like screen: panels and buttons of the kit around the 760 x 400 video area.
struct Menu {
  engine::Engine engine{std::make_unique<engine::ManualClock>(1.0 / 60)};
  VideoScreen* video = nullptr;
  engine::Node* box = nullptr;

  Menu() {
    engine::Resources::Default().SetRoot(kAssets);
    engine.SetBackend(std::make_unique<engine::HeadlessBackend>(1280, 720));
    engine::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<engine::Canvas>();
    ui::Panel(canvas, "Top", {0.5f, 1.0f}, {1240, 90}, {0, -55});
    for (int i = 0; i < 6; ++i)
      ui::MakeButton(canvas, "B" + std::to_string(i), ui::ButtonSpec().Text("Botón").At({0.1f + 0.16f * i, 0.0f}, {0, 60}));
    box = ui::Pinned(canvas, "Video", {0.5f, 0.5f}, {760, 400}, {0, 10});
    platform::VideoPlayer::Options options;
    options.loop = true;
    video = box->AddComponent<VideoScreen>(options);
    video->clip = kAssets + "/video/intro.mp4";
    video->display = box->AddComponent<engine::RawImage>();
    engine.Step(1.0 / 60);
  }
  // Average wall time of a frame, pacing like the window (60 a second).
  // With `redraw`, every frame is drawn even where nothing changed.
  double FrameTime(int frames, bool redraw = false) {
    double total = 0;
    for (int i = 0; i < frames; ++i) {
      if (redraw) static_cast<engine::RenderBackend*>(engine.GetBackend())->Device().ForgetLastFrame();
      auto start = std::chrono::steady_clock::now();
      engine.Step(1.0 / 60);
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
    }
    return total / frames;
  }
};

void BM_MainPanelVideoFrameTime(benchmark::State& state) {
  Menu menu;
  double hidden = 0, hiddenDrawn = 0, playing = 0;
  for (auto _ : state) {
    menu.box->SetActive(false);
    hidden = menu.FrameTime(120);
    hiddenDrawn = menu.FrameTime(120, true);
    menu.box->SetActive(true);
    menu.video->Play();
    menu.FrameTime(30);  // the first frames arrive
    playing = menu.FrameTime(120);
    menu.video->Pause();
    state.SetIterationTime(hidden + playing);
  }
  state.counters["hidden_ms"] = hidden * 1000;
  state.counters["hidden_drawn_ms"] = hiddenDrawn * 1000;
  state.counters["video_ms"] = playing * 1000;
  state.counters["ratio"] = hiddenDrawn > 0 ? playing / hiddenDrawn : 0;
  state.counters["ratio_vs_idle"] = hidden > 0 ? playing / hidden : 0;
  state.counters["goal"] = 1.3;
}
BENCHMARK(BM_MainPanelVideoFrameTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
