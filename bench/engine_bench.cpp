// Frame cost of 500 tinted, rotated sprites through the engine against a bare SDL loop drawing
// the same textures, and the time from starting the app to its first drawn frame (headless).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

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

extern char** environ;

namespace {

constexpr int kWidth = 1280, kHeight = 720, kSprites = 500, kSize = 64;

struct SpriteSpec {
  float x, y, angle;
  uint8_t r, g, b;
};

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
      const float dx = x - kSize / 2.0f + 0.5f, dy = y - kSize / 2.0f + 0.5f, d = std::sqrt(dx * dx + dy * dy);
      if (d > kSize / 2.0f) continue;
      const bool edge = d > kSize / 2.0f - 4;
      img.SetPixel(x, y, edge ? engine::Rgba8{40, 30, 50, 255} : engine::Rgba8{255, static_cast<uint8_t>((i * 37 + y * 2) & 255), 255, 255});
    }
  return img;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

class EngineScene {
 public:
  EngineScene() : engine_(std::make_unique<engine::ManualClock>(1.0 / 60)) {
    engine_.SetBackend(std::make_unique<engine::HeadlessBackend>(kWidth, kHeight));
    auto* cam = engine_.CreateNode("cam")->AddComponent<engine::Camera>();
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
      r->pixelsPerUnit = 100.0f;
    }
    engine_.Step(0);  // uploads the textures
  }
  ~EngineScene() { engine_.DestroyAll(); }
  void Frame() { engine_.RunFrame(); }

 private:
  engine::Engine engine_;
};

class BareScene {
 public:
  BareScene() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    specs_ = Specs();
    for (int i = 0; i < kSprites; ++i) {
      SDL_Surface* s = Picture(i).ToSurface();
      SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_FreeSurface(s);
      textures_.push_back(t);
    }
  }
  ~BareScene() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  void Frame() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (int i = 0; i < kSprites; ++i) {
      const SpriteSpec& s = specs_[i];
      SDL_SetTextureColorMod(textures_[i], s.r, s.g, s.b);
      const SDL_FRect dst{s.x - kSize / 2.0f, s.y - kSize / 2.0f, kSize, kSize};
      // SDL turns clockwise on screen; the engine's angles are counter-clockwise in the world.
      SDL_RenderCopyExF(renderer_, textures_[i], nullptr, &dst, -s.angle, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(renderer_);
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> textures_;
  std::vector<SpriteSpec> specs_;
};

template <class Scene>
void FrameBench(benchmark::State& state) {
  Scene scene;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    scene.Frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = Median(ms);
}

void BM_EngineFrame500Sprites(benchmark::State& state) { FrameBench<EngineScene>(state); }
void BM_BareSdlFrame500Sprites(benchmark::State& state) { FrameBench<BareScene>(state); }

// Both loops, frame for frame in turns, so the machine's mood hits them alike.
void BM_EngineOverBareRatio(benchmark::State& state) {
  EngineScene ours;
  BareScene bare;
  std::vector<double> a, b;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    ours.Frame();
    auto t1 = std::chrono::steady_clock::now();
    bare.Frame();
    auto t2 = std::chrono::steady_clock::now();
    a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  state.counters["engine_median_ms"] = Median(a);
  state.counters["bare_median_ms"] = Median(b);
  state.counters["ratio"] = Median(b) > 0 ? Median(a) / Median(b) : 0.0;
}

// A menu-like screen: a scroll view holding a grid of 200 labelled buttons, nested six deep.
void BM_UiFrame200Buttons(benchmark::State& state) {
  engine::Engine e(std::make_unique<engine::ManualClock>(1.0 / 60));
  e.SetBackend(std::make_unique<engine::HeadlessBackend>(kWidth, kHeight));
  e.CreateNode("cam")->AddComponent<engine::Camera>();
  engine::Node* canvas = e.CreateNode("canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::Node* parent = canvas;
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
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  crt->sizeDelta = {0, 0};
  auto* grid = content->AddComponent<engine::LayoutGroup>();
  grid->kind = engine::LayoutGroup::Kind::Grid;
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
  e.Step(0);
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    e.RunFrame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["median_ms"] = Median(ms);
  e.DestroyAll();
}
BENCHMARK(BM_UiFrame200Buttons)->Unit(benchmark::kMillisecond)->MinTime(1.0);

#ifdef APP_BINARY
// Process start to the first drawn frame: `app --headless --frames 1` exits right after it.
void BM_AppStartToFirstFrame(benchmark::State& state) {
  std::vector<double> ms;
  for (auto _ : state) {
    char a0[] = APP_BINARY, a1[] = "--headless", a2[] = "--frames", a3[] = "1";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, APP_BINARY, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the app");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the app failed");
      break;
    }
  }
  state.counters["median_ms"] = Median(ms);
}
BENCHMARK(BM_AppStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
#endif

}  // namespace

BENCHMARK(BM_EngineFrame500Sprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareSdlFrame500Sprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EngineOverBareRatio)->Unit(benchmark::kMillisecond)->Iterations(300);

BENCHMARK_MAIN();
