// Frame cost of 500 tinted, turning sprites through the engine against a bare SDL loop drawing
// the same textures on the same renderer (GL and software, each frame read back); the time from
// starting the app to its first drawn frame, headless, on both renderers, against a bare SDL
// program's start; and what the idle intro costs in a window under Xvfb over 10 s.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>
#include <random>
#include <vector>

#include "bench_display.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_layout_group.h"
#include "engine/ui_scroll_view.h"
#include "engine/ui_text.h"

namespace {

// Draws the same workload through the engine and through plain SDL and reports how much more the
// engine costs, with further measurements for a UI screen, program start and an idle window. Both
// sprite scenes are built from one seeded list of positions, angles and tints and offer the same
// two calls, Ok and Frame, so one template can time either and the ratio benchmark can alternate
// them. Medians are collected by hand and reported as counters. The start-up benchmark launches
// this same executable again in a special mode, so main must handle that mode first and record the
// executable's path before any benchmark runs.
constexpr int kWidth = 1280, kHeight = 720, kSprites = 500, kSize = 64;

struct SpriteSpec {
  float x, y, angle;
  uint8_t r, g, b;
};

// The fixed seed makes every call return the same list, which is what lets the engine scene and
// the bare scene draw identical sprites. The braces evaluate left to right, so the random draws
// are always taken in the order x, y, angle, r, g, b; reordering them changes the picture.
std::vector<SpriteSpec> Specs() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> ux(0, kWidth), uy(0, kHeight), ua(0, 360);
  std::uniform_int_distribution<int> uc(64, 255);
  std::vector<SpriteSpec> out;
  for (int i = 0; i < kSprites; ++i)
    out.push_back({ux(rng), uy(rng), ua(rng), static_cast<uint8_t>(uc(rng)), static_cast<uint8_t>(uc(rng)), static_cast<uint8_t>(uc(rng))});
  return out;
}

// A round-cornered blob with an outline, different per index, so no two textures are alike.
engine::Image Picture(int i) {
  engine::Image img(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The half pixel measures from pixel centres: x = 0 gives -31.5 and x = 63 gives 31.5, so
      // the disc is symmetric.
      const float dx = x - kSize / 2.0f + 0.5f, dy = y - kSize / 2.0f + 0.5f, d = std::sqrt(dx * dx + dy * dy);
      if (d > kSize / 2.0f) continue;
      // Distances above 28 and up to 32 form the four-pixel outline; anything beyond 32 was
      // skipped and keeps the image's initial value.
      const bool edge = d > kSize / 2.0f - 4;
      // The mask wraps the green value into a byte: i = 7, y = 0 gives 259, stored as 3.
      img.SetPixel(x, y, edge ? engine::Rgba8{40, 30, 50, 255} : engine::Rgba8{255, static_cast<uint8_t>((i * 37 + y * 2) & 255), 255, 255});
    }
  return img;
}

// Works on its own copy, so the caller's samples keep their order. With an even count it takes the
// upper of the two middle values, so {1, 2, 3, 4} gives 3; an empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Every frame each sprite turns a degree further: a still picture would not be drawn again.
class EngineScene {
 public:
  explicit EngineScene(engine::RendererKind kind) : engine_(std::make_unique<engine::ManualClock>(1.0 / 60)) {
    auto backend = std::make_unique<engine::HeadlessBackend>(kWidth, kHeight, kind);
    // The engine takes ownership on the next line, so a plain pointer is kept for Ok and for
    // reading frames back.
    backend_ = backend.get();
    engine_.SetBackend(std::move(backend));
    auto* cam = engine_.CreateNode("cam")->AddComponent<engine::Camera>();
    // The size is half the visible height: 720 / 200 = 3.6 units, so 7.2 units span 720 pixels. It
    // must be set before ScreenToWorld is used below.
    cam->orthographicSize = kHeight / 200.0f;  // 100 px per unit
    const auto specs = Specs();
    for (int i = 0; i < kSprites; ++i) {
      const SpriteSpec& s = specs[i];
      engine::Node* n = engine_.CreateNode("sprite");
      n->SetLocalPosition(cam->ScreenToWorld({s.x, s.y}));
      n->SetLocalRotation(s.angle);
      auto* r = n->AddComponent<engine::SpriteRenderer>();
      r->SetSprite(engine::Texture::FromImage(Picture(i)));
      r->color = {s.r / 255.0f, s.g / 255.0f, s.b / 255.0f, 1.0f};
      // Matches the camera's scale, so a 64-pixel texture is 0.64 units wide and covers 64 screen
      // pixels, as in the bare scene.
      r->pixelsPerUnit = 100.0f;
      nodes_.push_back(n);
    }
    engine_.Step(0);  // uploads the textures
  }
  ~EngineScene() { engine_.DestroyAll(); }
  bool Ok() const { return backend_->Ok(); }
  void Frame() {
    for (engine::Node* n : nodes_) n->SetLocalRotation(n->Rotation() + 1.0f);
    engine_.RunFrame();
    // The read-back is part of the frame and therefore of the measured time.
    backend_->CaptureFrame(engine_);
  }

 private:
  engine::Engine engine_;
  engine::HeadlessBackend* backend_ = nullptr;
  // Not owned: the nodes belong to the engine and are gone after DestroyAll.
  std::vector<engine::Node*> nodes_;
};

// The plain SDL counterpart of EngineScene, with the same pictures, tints and one-degree turn per
// frame.
class BareScene {
 public:
  explicit BareScene(engine::RendererKind kind)
      : bare_(kind == engine::RendererKind::Software ? bench::BareRenderer::Kind::Software : bench::BareRenderer::Kind::OffscreenGl,
              kWidth, kHeight) {
    specs_ = Specs();
    // Without a renderer the loop never runs and textures_ stays empty. Frame indexes all 500
    // entries, so callers must check Ok first.
    for (int i = 0; i < kSprites && bare_.Get(); ++i) {
      SDL_Surface* s = Picture(i).ToSurface();
      SDL_Texture* t = SDL_CreateTextureFromSurface(bare_.Get(), s);
      // Blending lets the transparent corners of each blob show what lies beneath.
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_FreeSurface(s);
      textures_.push_back(t);
    }
  }
  bool Ok() const { return bare_.Get() != nullptr; }
  void Frame() {
    SDL_Renderer* r = bare_.Get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // Advanced before drawing, so the first measured frame is already one degree on, as in
    // EngineScene::Frame.
    ++turn_;
    for (int i = 0; i < kSprites; ++i) {
      const SpriteSpec& s = specs_[i];
      SDL_SetTextureColorMod(textures_[i], s.r, s.g, s.b);
      // SDL wants the top left corner, so half the size is taken off to centre the sprite on its
      // position: x = 100 starts at 68.
      const SDL_FRect dst{s.x - kSize / 2.0f, s.y - kSize / 2.0f, kSize, kSize};
      // SDL turns clockwise on screen; the engine's angles are counter-clockwise in the world.
      SDL_RenderCopyExF(r, textures_[i], nullptr, &dst, -(s.angle + turn_), nullptr, SDL_FLIP_NONE);
    }
    bare_.Finish();
  }

 private:
  bench::BareRenderer bare_;
  std::vector<SDL_Texture*> textures_;
  std::vector<SpriteSpec> specs_;
  int turn_ = 0;
};

// The benchmark argument picks the renderer: 0 is GL, any other value software. The labels below
// use the same test.
engine::RendererKind KindOf(const benchmark::State& state) {
  return state.range(0) == 0 ? engine::RendererKind::Gl : engine::RendererKind::Software;
}

// Times either scene, which needs a constructor taking a renderer kind plus Ok and Frame. Set-up
// happens before the loop and stays out of the samples; each frame is also timed by hand because
// the library's own figure is a mean, which one slow frame can pull up.
template <class Scene>
void FrameBench(benchmark::State& state) {
  Scene scene(KindOf(state));
  if (!scene.Ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    scene.Frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = Median(ms);
  state.SetLabel(state.range(0) == 0 ? "gl" : "software");
}

void BM_EngineFrame500Sprites(benchmark::State& state) { FrameBench<EngineScene>(state); }
void BM_BareSdlFrame500Sprites(benchmark::State& state) { FrameBench<BareScene>(state); }

// Both loops, frame for frame in turns, so the machine's mood hits them alike.
void BM_EngineOverBareRatio(benchmark::State& state) {
  EngineScene ours(KindOf(state));
  BareScene bare(KindOf(state));
  if (!ours.Ok() || !bare.Ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  std::vector<double> a, b;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    ours.Frame();
    // One reading ends the engine's frame and starts the bare one, so no time falls between the
    // two samples.
    auto t1 = std::chrono::steady_clock::now();
    bare.Frame();
    auto t2 = std::chrono::steady_clock::now();
    a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  state.counters["engine_median_ms"] = Median(a);
  state.counters["bare_median_ms"] = Median(b);
  // Medians of 6 ms and 4 ms give 1.5; the test avoids dividing by zero when there are no samples.
  state.counters["ratio"] = Median(b) > 0 ? Median(a) / Median(b) : 0.0;
  state.SetLabel(state.range(0) == 0 ? "gl" : "software");
}

// A menu-like screen: a scroll view holding a grid of 200 labelled buttons, nested six deep.
void BM_UiFrame200Buttons(benchmark::State& state) {
  engine::Engine e(std::make_unique<engine::ManualClock>(1.0 / 60));
  e.SetBackend(std::make_unique<engine::HeadlessBackend>(kWidth, kHeight));
  e.CreateNode("cam")->AddComponent<engine::Camera>();
  engine::Node* canvas = e.CreateNode("canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::Node* parent = canvas;
  // Each new panel becomes the parent of the next, so the view ends up beneath three stretched
  // panels.
  for (int i = 0; i < 3; ++i) {
    parent = parent->CreateChild("panel");
    parent->AddComponent<engine::RectTransform>()->Stretch();
  }
  engine::Node* view = parent->CreateChild("view");
  view->AddComponent<engine::RectTransform>()->Stretch();
  view->AddComponent<engine::UIImage>()->color = {0.9f, 0.9f, 0.95f, 1};
  auto* scroll = view->AddComponent<engine::ScrollView>();
  engine::Node* content = view->CreateChild("content");
  auto* crt = content->AddComponent<engine::RectTransform>();
  // Both anchors sit on the top edge and the pivot does too, so the content spans the view's width
  // and hangs down from its top.
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  crt->sizeDelta = {0, 0};
  auto* grid = content->AddComponent<engine::LayoutGroup>();
  grid->kind = engine::LayoutGroup::Kind::Grid;
  // At a width of 1280, ten cells take 10 * 120 + 9 * 8 = 1272, so 200 buttons would need twenty
  // rows, 1352 high, more than the screen shows.
  grid->cellSize = {120, 60};
  grid->spacing = {8, 8};
  grid->fitContent = true;
  scroll->content = crt;
  for (int i = 0; i < 200; ++i) {
    engine::Node* b = content->CreateChild("button");
    b->AddComponent<engine::RectTransform>();
    b->AddComponent<engine::UIImage>()->color = {0.98f, 0.62f, 0.18f, 1};
    b->AddComponent<engine::Button>();
    engine::Node* l = b->CreateChild("label");
    l->AddComponent<engine::RectTransform>()->Stretch();
    auto* t = l->AddComponent<engine::Text>();
    t->text = "Botón " + std::to_string(i);
    t->alignment = engine::TextAnchor::MiddleCenter;
  }
  // One step before timing keeps the first frame's set-up out of the samples.
  e.Step(0);
  // Turns: a frame drawn in full, then the same still screen, which is walked but not drawn.
  auto& device = static_cast<engine::HeadlessBackend*>(e.GetBackend())->Device();
  std::vector<double> drawn, still;
  bool draw = true;
  for (auto _ : state) {
    // Dropping the remembered frame forces a full draw; on the other turns it is kept, so the
    // unchanged screen is recognised.
    if (draw) device.ForgetLastFrame();
    const auto t0 = std::chrono::steady_clock::now();
    e.RunFrame();
    (draw ? drawn : still).push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    draw = !draw;
  }
  // The library's own time averages both kinds of frame, so only these counters tell them apart.
  // After a single iteration the still list is empty and its median reads 0.
  state.counters["median_ms"] = Median(drawn);
  state.counters["still_frame_median_ms"] = Median(still);
  e.DestroyAll();
}
BENCHMARK(BM_UiFrame200Buttons)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Runs a program to its end; its wall time in ms, or a negative number when it failed.
double TimeRun(std::vector<std::string> args) {
  // These pointers lead into the strings of args, which must stay unchanged until the program has
  // been spawned.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Started before the spawn, so creating the process and its exit both count.
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // Death by a signal counts as failure, just like a non-zero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Full path of this executable, filled in by main; the start-up benchmark runs it with
// --bare-start.
std::string selfPath;

#ifdef APP_BINARY
// Process start to the first drawn frame: `app --headless --frames 1` exits right after it; the
// same run alternates with the bare program's start on the same renderer.
void BM_AppStartToFirstFrame(benchmark::State& state) {
  const std::string renderer = state.range(0) == 0 ? "gl" : "software";
  std::vector<double> app, bare;
  // The process id keeps simultaneous runs apart. All iterations share the folder, so only the
  // first run can find it new.
  const std::string dataDir = (std::filesystem::temp_directory_path() / ("historias_start_" + std::to_string(getpid()))).string();
  for (auto _ : state) {
    const double a = TimeRun({APP_BINARY, "--headless", "--renderer", renderer, "--frames", "1", "--data-dir", dataDir});
    const double b = TimeRun({selfPath, "--bare-start", renderer});
    // A failure in either program drops the pair, so both lists stay the same length; the break
    // still reaches the clean-up below.
    if (a < 0 || b < 0) {
      state.SkipWithError("the app or the bare program failed");
      break;
    }
    app.push_back(a);
    bare.push_back(b);
  }
  std::filesystem::remove_all(dataDir);
  state.SetLabel(renderer);
  state.counters["app_median_ms"] = Median(app);
  state.counters["bare_median_ms"] = Median(bare);
  state.counters["ratio"] = Median(bare) > 0 ? Median(app) / Median(bare) : 0.0;
}
BENCHMARK(BM_AppStartToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The intro in a window under Xvfb, left alone: CPU over 10 s once it has started, as a share of
// one core; against a bare SDL loop presenting a still frame at 60 per second.
void BM_IdleIntroInWindow(benchmark::State& state) {
  bench::VirtualDisplay display;
  if (!display.Ok()) {
    state.SkipWithError("no X display (Xvfb missing?)");
    return;
  }
  const std::string dataDir = (std::filesystem::temp_directory_path() / ("historias_idle_" + std::to_string(getpid()))).string();
  double appShare = 0.0, bareShare = 0.0;
  for (auto _ : state) {
    // Named strings keep the argument buffers alive and writable. The 16 seconds cover 4 of
    // settling and 10 of measuring, with 2 to spare so the app still runs at the second reading.
    std::string a0 = APP_BINARY, a1 = "--seconds", a2 = "16", a3 = "--data-dir", a4 = dataDir;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the app");
      break;
    }
    std::this_thread::sleep_for(std::chrono::seconds(4));  // started, intro built, settled
    const double c0 = bench::CpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    // CPU seconds over wall seconds: 3 s used in 10 s gives 0.3. Work on several threads can push
    // it above 1.
    appShare = (bench::CpuSeconds(pid) - c0) / 10.0;
    // Waits for the app to end, so it does not compete with the bare loop for the processor.
    waitpid(pid, nullptr, 0);

    if (!bench::UseVideoDriver("x11")) break;
    {
      bench::BareRenderer bare(bench::BareRenderer::Kind::Window, kWidth, kHeight);
      const double b0 = bench::CpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      auto next = t0;
      while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
        SDL_Event ev;
        // Empties the event queue and ignores what it holds.
        while (SDL_PollEvent(&ev)) {
        }
        SDL_SetRenderDrawColor(bare.Get(), 143, 204, 242, 255);
        SDL_RenderClear(bare.Get());
        bare.Finish();
        // The deadline moves on from the previous deadline, not from now, so one late frame does
        // not delay the whole schedule.
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
      }
      bareShare = (bench::CpuSeconds() - b0) / 10.0;
    }
    // Done after the inner block has closed, when the bare window no longer exists.
    bench::UseVideoDriver("offscreen");
  }
  std::filesystem::remove_all(dataDir);
  state.counters["app_core_percent"] = appShare * 100.0;
  state.counters["bare_loop_core_percent"] = bareShare * 100.0;
}
// One pass already takes about 26 seconds: 16 for the app and 10 for the bare loop.
BENCHMARK(BM_IdleIntroInWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace

BENCHMARK(BM_EngineFrame500Sprites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareSdlFrame500Sprites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineOverBareRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

int main(int argc, char** argv) {
  // Must come before the benchmark library sees the arguments, since it would reject --bare-start
  // as unknown.
  if (argc == 3 && std::strcmp(argv[1], "--bare-start") == 0) return bench::BareStart(argv[2]);
  selfPath = std::filesystem::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
