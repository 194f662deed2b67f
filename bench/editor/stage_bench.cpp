// Stage costs: (1) showing a keyframe of 50 objects of which 5 changed, against emptying the
// stage and placing all 50; (2) a 1280x720 frame of 10 dressed, animating avatars and 30 props,
// headless on GL and on software (each read back) and in a window under Xvfb, against a bare
// SDL loop blitting the same sprites (same pictures, sizes, angles, tints) on the same renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/data.h"
#include "bench_display.h"
#include "customization/colors_manager.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "editor/scenario.h"
#include "editor/scene_data_stage.h"
#include "editor/scene_objects_manager.h"
#include "editor/stage_scenes.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/headless_backend.h"
#include "engine/sdl_backend.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/sprite_renderer.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"
#include "records/so_data.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kAvatars = 10, kProps = 40, kChanged = 5;
const char* const kPropNames[] = {"objects/cat", "objects/dog", "objects/tree", "objects/house"};
// Looping actions, so every avatar keeps animating: hello, dance1, weave, boss, lol.
const int kActions[] = {19, 22, 23, 16, 5};

std::string Assets() { return std::string(HISTORIAS_ROOT) + "/assets"; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// A headless engine with the app state's lists and a real stage, as the film maker has them.
class Stage {
 public:
  // Not drawn, drawn headless on `kind`, or (window) in a window on the accelerated renderer.
  explicit Stage(bool drawn, engine::RendererKind kind = engine::RendererKind::Auto, bool window = false)
      : engine_(std::make_unique<engine::ManualClock>(1.0 / 60)) {
    engine::Resources::Default().SetRoot(Assets());
    if (window)
      engine_.SetBackend(engine::SdlBackend::Create("stage", kWidth, kHeight, nullptr, engine::RendererKind::Gl));
    else if (drawn)
      engine_.SetBackend(std::make_unique<engine::HeadlessBackend>(kWidth, kHeight, kind));
    engine::Node* app = engine_.CreateNode("App");
    data_ = app->AddComponent<Data>(Data::Config{});
    items_ = app->AddComponent<Items>();
    items_->LoadConfigured(Assets() + "/data");
    auto* customizer = app->AddComponent<Customizer>();
    customizer->LoadShipped();
    auto* colors = app->AddComponent<ColorsManager>();
    colors->LoadFolder(Assets() + "/palettes");
    store_ = app->AddComponent<ScenesData>();
    data_->items = items_;
    data_->customizer = customizer;
    data_->colorsManager = colors;
    data_->scenesData = store_;
    auto park = std::make_shared<SOBGData>();  // the catalogue's, which the backend would bring
    park->id = 1;
    park->itemName = "Backgrounds/park";
    park->SetIcon(nullptr);
    items_->backgrounds.push_back(park);
    scenario_ = StageScenes::BuildPlayer(engine_);
    engine_.Step(0);
  }
  ~Stage() { engine_.DestroyAll(); }

  // An avatar line: a preset's look under its own id, playing one of the looping actions.
  std::string AvatarLine(int id, float x, float y) const {
    const auto& presets = items_->avatars;
    const std::string look = presets.at(static_cast<size_t>(id) % presets.size())->customizationSerialized;
    auto fields = look.substr(look.find('*') + 1);         // after the id
    fields = fields.substr(fields.find('*') + 1);          // after the action
    const int action = kActions[static_cast<size_t>(id) % std::size(kActions)];
    return std::to_string(id) + "|" + Num(x) + "|" + Num(y) + "|0|0|0.8|False|a|" + std::to_string(id) + "*" +
           std::to_string(action) + "*" + fields;
  }
  static std::string PropLine(int id, float x, float y) {
    return std::to_string(id) + "|" + Num(x) + "|" + Num(y) + "|0|0|0.6|False|o|" + kPropNames[id % 4];
  }

  // Two keyframes of `avatars` + `props` objects; the second moves the first `changed` of them.
  void SetFilm(int avatars, int props, int changed) {
    std::string a = "1#", b = "1#";
    const int stride = (avatars + props) / std::max(1, avatars);  // avatars spread over the stage
    for (int i = 0; i < avatars + props; ++i) {
      const float x = -20.0f + 40.0f * static_cast<float>(i % 10) / 9.0f;
      const float y = -4.0f + 2.0f * static_cast<float>(i / 10);
      const float dx = i < changed ? 3.0f : 0.0f;
      const bool avatar = avatars > 0 && i % stride == 0 && i / stride < avatars;
      auto line = [&](float at) { return avatar ? AvatarLine(i / stride, at, y) : PropLine(100 + i, at, y); };
      // Appended piece by piece: GCC 12 misreads the concatenation in Release.
      if (i) {
        a += '&';
        b += '&';
      }
      a += line(x);
      b += line(x + dx);
    }
    store_->scenes.clear();
    for (const std::string& text : {a, b}) {
      SceneData s;
      s.Deserialize(text);
      store_->scenes.push_back(s);
    }
    store_->currentSceneId = 1;
  }

  static std::string Num(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  engine::Engine& Eng() { return engine_; }
  ScenesData& Store() { return *store_; }
  SceneObjectsManager& Objects() { return *scenario_->sceneObejctsManager; }
  Scenario& Scene() { return *scenario_; }

 private:
  engine::Engine engine_;
  Data* data_ = nullptr;
  Items* items_ = nullptr;
  ScenesData* store_ = nullptr;
  Scenario* scenario_ = nullptr;
};

// (1) Keyframe 1 <-> 2 as the film maker's Next and Prev do it, against the whole keyframe
// placed on an emptied stage. The frame after each (freeing, starting) is outside the timing.
void ShowKeyframe(benchmark::State& state, bool diff) {
  Stage stage(false);
  stage.SetFilm(kAvatars, kProps, kChanged);
  SceneDataStage::AddSceneObjectsToScene(stage.Store(), true);
  stage.Eng().Step(0);
  if (stage.Objects().Count() != kAvatars + kProps) {
    state.SkipWithError("the keyframe did not place 50 objects");
    return;
  }
  std::vector<double> ms;
  bool forward = true;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (diff) {
      stage.Store().currentSceneId = forward ? 2 : 1;
      SceneDataStage::AddSceneObjectsToScene(stage.Store(), forward);
      forward = !forward;
    } else {
      stage.Scene().ResetScenario();
      SceneDataStage::AddSceneObjectsToScene(stage.Store(), true);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(elapsed);
    ms.push_back(elapsed * 1000.0);
    stage.Eng().Step(0);
  }
  state.counters["median_ms"] = Median(ms);
  state.counters["objects"] = static_cast<double>(stage.Objects().Count());
}

void BM_ShowKeyframe50With5Changed(benchmark::State& state) { ShowKeyframe(state, true); }
void BM_ClearAndPlaceAll50(benchmark::State& state) { ShowKeyframe(state, false); }

// (2) The player's stage with a background, 10 dressed avatars playing looping actions and 30
// props, drawn at 1280x720: headless each frame is read back (as video export and captures
// do, and so the GPU's work is inside the timing); in a window it is presented.
class StageFrame {
 public:
  explicit StageFrame(engine::RendererKind kind, bool window = false) : stage_(true, kind, window), window_(window) {
    stage_.SetFilm(kAvatars, kProps - 10, 0);
    SceneDataStage::AddSceneObjectsToScene(stage_.Store(), true);
    for (int i = 0; i < 30; ++i) stage_.Eng().Step(0);  // started, animating, ordered
  }
  bool Ok() { return stage_.Eng().GetBackend() != nullptr; }
  void Frame() {
    stage_.Eng().RunFrame();
    if (window_) return;
    auto* rb = dynamic_cast<engine::RenderBackend*>(stage_.Eng().GetBackend());
    if (rb) rb->CaptureFrame(stage_.Eng());
  }
  Stage& Get() { return stage_; }

 private:
  Stage stage_;
  bool window_;
};

// What the stage draws, one entry per visible sprite, in screen pixels.
struct Blit {
  engine::TexturePtr picture;
  SDL_FRect dst;
  double angle;
  SDL_RendererFlip flip;
  SDL_Color tint;
};

std::vector<Blit> BlitsOf(engine::Engine& e, const engine::Camera& cam) {
  std::vector<Blit> out;
  const float pxPerUnit = static_cast<float>(kHeight) / (2.0f * cam.orthographicSize);
  for (engine::SpriteRenderer* r : e.FindComponents<engine::SpriteRenderer>()) {
    if (!r->IsActiveAndEnabled() || !r->Sprite()) continue;
    engine::Node* n = r->GetNode();
    const engine::Rect local = r->LocalBounds();
    const engine::Vec2 scale = n->LossyScale();
    const float w = local.w * std::fabs(scale.x) * pxPerUnit, h = local.h * std::fabs(scale.y) * pxPerUnit;
    const engine::Vec2 centre =
        cam.WorldToScreen(n->TransformPoint(engine::Vec2(local.x + local.w * 0.5f, local.y + local.h * 0.5f)), kWidth,
                          kHeight);
    auto byte = [](float c) { return static_cast<Uint8>(std::clamp(c, 0.0f, 1.0f) * 255.0f); };
    out.push_back({r->Sprite(), SDL_FRect{centre.x - w / 2, centre.y - h / 2, w, h}, -n->Rotation(),
                   scale.x < 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE,
                   SDL_Color{byte(r->color.r), byte(r->color.g), byte(r->color.b), byte(r->color.a)}});
  }
  return out;
}

class BareFrame {
 public:
  BareFrame(std::vector<Blit> blits, bench::BareRenderer::Kind kind) : blits_(std::move(blits)), bare_(kind, kWidth, kHeight) {
    for (const Blit& b : blits_) {
      SDL_Surface* s = b.picture->GetImage().ToSurface();
      SDL_Texture* t = s && bare_.Get() ? SDL_CreateTextureFromSurface(bare_.Get(), s) : nullptr;
      if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      if (s) SDL_FreeSurface(s);
      textures_.push_back(t);
    }
  }
  bool Ok() const { return bare_.Get() != nullptr; }
  void Frame() {
    SDL_Renderer* r = bare_.Get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (size_t i = 0; i < blits_.size(); ++i) {
      const Blit& b = blits_[i];
      if (!textures_[i]) continue;
      SDL_SetTextureColorMod(textures_[i], b.tint.r, b.tint.g, b.tint.b);
      SDL_SetTextureAlphaMod(textures_[i], b.tint.a);
      SDL_RenderCopyExF(r, textures_[i], nullptr, &b.dst, b.angle, nullptr, b.flip);
    }
    bare_.Finish();
  }
  size_t Count() const { return blits_.size(); }

 private:
  std::vector<Blit> blits_;
  bench::BareRenderer bare_;
  std::vector<SDL_Texture*> textures_;
};

// One frame of each, timed in ms; in turns, so the machine's mood hits both alike.
void FrameInTurns(StageFrame& ours, BareFrame& bare, std::vector<double>& a, std::vector<double>& b) {
  const auto t0 = std::chrono::steady_clock::now();
  ours.Frame();
  const auto t1 = std::chrono::steady_clock::now();
  bare.Frame();
  const auto t2 = std::chrono::steady_clock::now();
  a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
}

// The stage against the bare loop. Argument 0: GL, 1: software.
void BM_StageFrameOverBareBlits(benchmark::State& state) {
  const bool gl = state.range(0) == 0;
  StageFrame ours(gl ? engine::RendererKind::Gl : engine::RendererKind::Software);
  Stage& stage = ours.Get();
  BareFrame bare(BlitsOf(stage.Eng(), *stage.Scene().cam), gl ? bench::BareRenderer::Kind::OffscreenGl : bench::BareRenderer::Kind::Software);
  if (!ours.Ok() || !bare.Ok()) {
    state.SkipWithError("no renderer");
    return;
  }
  std::vector<double> a, b;
  for (auto _ : state) FrameInTurns(ours, bare, a, b);
  state.SetLabel(gl ? "gl" : "software");
  state.counters["sprites"] = static_cast<double>(bare.Count());
  state.counters["avatars"] = static_cast<double>(stage.Objects().GetAvatarsInScene().size());
  state.counters["objects"] = static_cast<double>(stage.Objects().Count());
  state.counters["stage_median_ms"] = Median(a);
  state.counters["bare_median_ms"] = Median(b);
  state.counters["ratio"] = Median(b) > 0 ? Median(a) / Median(b) : 0.0;
}

// The same stage in a window under Xvfb (started for the run when there is no DISPLAY): frames
// per second with the app's pacing over 5 s, then unpaced frame times against a bare loop
// presenting the same blits to a window of its own.
void BM_StageInWindow(benchmark::State& state) {
  bench::VirtualDisplay display;
  if (!display.Ok() || !bench::UseVideoDriver("x11")) {
    state.SkipWithError("no X display (Xvfb missing?)");
    return;
  }
  {
    StageFrame ours(engine::RendererKind::Gl, true);
    Stage& stage = ours.Get();
    if (!ours.Ok()) {
      state.SkipWithError("no accelerated window renderer");
      return;
    }
    engine::Engine& e = stage.Eng();
    double fps = 0.0;
    std::vector<double> a, b;
    for (auto _ : state) {
      engine::FramePacer pacer;
      int drawn = 0;
      const auto t0 = std::chrono::steady_clock::now();
      while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
        e.RunFrame();
        drawn += e.LastFrameDrawn();
        pacer.AfterFrame(e);
      }
      fps = drawn / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      BareFrame bare(BlitsOf(e, *stage.Scene().cam), bench::BareRenderer::Kind::Window);
      for (int i = 0; i < 200; ++i) FrameInTurns(ours, bare, a, b);
    }
    state.counters["paced_fps"] = fps;
    state.counters["stage_median_ms"] = Median(a);
    state.counters["bare_median_ms"] = Median(b);
    state.counters["ratio"] = Median(b) > 0 ? Median(a) / Median(b) : 0.0;
  }
  bench::UseVideoDriver("offscreen");
}

}  // namespace

BENCHMARK(BM_ShowKeyframe50With5Changed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ClearAndPlaceAll50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_StageFrameOverBareBlits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_StageInWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
