// Whole-app benchmarks, against a local server started for the run the way scripts/run starts
// it (its seed adds winners with busy stories to the project's own):
//  - cold start: process start to the main menu with the challenges, the winners and the coins
//    shown, as a child's first start (intro, splash, menu, each tapped as soon as it answers),
//    headless and in a window under Xvfb; beside it, in turns, the app's start to its first
//    frame (--frames 1) and a bare SDL program's. Goal headless: under 1 s.
//  - the busy stage: the film maker playing a story of 10 dressed avatars walking among 30
//    props, in a window under Xvfb on the accelerated renderer (Mesa). Goal: 16.7 ms a frame.
//  - a long session: stories made, played and browsed over and over through the app binary; the
//    resident size at the end over the size after the first rounds (goal at most 1.1x), and the
//    open files and live pictures, which must not only grow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "app/data.h"
#include "app/ui_manager.h"
#include "app_process.h"
#include "bench_display.h"
#include "economy/items.h"
#include "editor/film_maker_ui.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "editor/timeline.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/sdl_backend.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"
#include "platform/base64.h"
#include "platform/json.h"
#include "wiring/app_scenes.h"

namespace {

using bench::fs::path;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr const char* kWinnersChallenge = "-NiB2wCastillo00000D";  // the newest: selected at start
constexpr const char* kAuthor = "BenchAutoraHistorias00000001";
constexpr engine::Rgba8 kThumb{255, 0, 255, 255};
const char* const kProps[] = {"objects/cat", "objects/dog", "objects/tree", "objects/house", "objects/apple",
                              "objects/umbrella"};

std::string Assets() { return std::string(HISTORIAS_ROOT) + "/assets"; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Three keyframes of 10 dressed avatars among 30 props; every avatar walks from each keyframe
// to the next, the props stay.
std::vector<std::string> BusyFilm() {
  Items items;
  items.LoadConfigured(Assets() + "/data");
  std::vector<std::string> keyframes;
  for (int k = 0; k < 3; ++k) {
    std::string text = "1#";
    for (int i = 0; i < 40; ++i) {
      if (i) text += '&';
      const bool avatar = i % 4 == 0;
      const int column = i % 10, row = i / 10;
      const float x = -18.0f + 4.0f * static_cast<float>(column) + (avatar ? 3.0f * static_cast<float>(k % 2) : 0.0f);
      const float y = -5.0f + 2.5f * static_cast<float>(row);
      text += std::to_string(i) + "|" + std::to_string(static_cast<int>(x)) + "|" + std::to_string(static_cast<int>(y)) +
              "|0|0|" + (avatar ? "0.8" : "0.5") + "|False|";
      if (avatar && !items.avatars.empty()) {
        const std::string look = items.avatars[static_cast<size_t>(i / 4) % items.avatars.size()]->customizationSerialized;
        text += "a|" + std::to_string(i) + look.substr(look.find('*'));
      } else {
        text += std::string("o|") + kProps[static_cast<size_t>(i) % std::size(kProps)];
      }
    }
    keyframes.push_back(text);
  }
  return keyframes;
}

// The project's seed, with three winners of the newest challenge: busy stories by one author,
// each with a thumbnail of one plain colour so a screenshot shows where they are.
std::string BenchSeed() {
  platform::Json seed = platform::ParseJson(bench::ReadText(std::string(HISTORIAS_ROOT) + "/server/seed.json"))
                            .value_or(platform::Json::object());
  const auto thumb = engine::Image(64, 36, kThumb).EncodePng();
  const std::string thumb64 = platform::Base64Encode(std::string(thumb.begin(), thumb.end()));
  platform::Json keyframes = platform::Json::array();
  for (const std::string& text : BusyFilm()) {
    SceneData s;
    s.Deserialize(text);
    platform::Json lines = platform::Json::array();
    if (s.all)
      for (const std::string& line : *s.all) lines.push_back(line);
    keyframes.push_back({{"bgID", s.bgID}, {"all", lines}});
  }
  platform::Json& db = seed["database"];
  platform::Json winners = platform::Json::array();
  for (int i = 1; i <= 3; ++i) {
    const std::string film = "-BenchGanadora000000" + std::to_string(i);
    winners.push_back({{"userID", kAuthor}, {"filmID", film}});
    db["historias"]["mdata"][kWinnersChallenge][film] = {
        {"thumb", thumb64}, {"name", "Ganadora " + std::to_string(i)}, {"userID", kAuthor}, {"likes", 4 - i}, {"speed", 1}};
    db["historias"][kAuthor][film] = keyframes;
  }
  db["temas"][kWinnersChallenge]["winners"] = winners;
  return platform::ToJsonText(seed);
}

// How many 8 x 8 blocks of the winners' thumbnail colour the right-hand winners panel shows.
int WinnerBlocks(const engine::Image& shot) {
  int blocks = 0;
  for (int y = 100; y + 8 < std::min(600, shot.Height()); y += 8)
    for (int x = 1000; x + 8 < shot.Width(); x += 8) {
      bool all = true;
      for (int dy = 0; all && dy < 8; dy += 2)
        for (int dx = 0; all && dx < 8; dx += 2) {
          const engine::Rgba8 p = shot.GetPixel(x + dx, y + dy);
          all = p.r > 230 && p.g < 30 && p.b > 230;
        }
      blocks += all;
    }
  return blocks;
}

std::string SelfPath() { return bench::fs::canonical("/proc/self/exe").string(); }

// --------------------------------------------------------------------------- cold start

// A first start tapped through as fast as each screen answers; "mark menu" comes once the main
// menu's answers (winners' pictures, the coin count) are in and drawn.
constexpr const char* kColdStartScript =
    "wait 0.017\n"
    "tap 640 504\n"   // the intro's ¡Empezar!
    "wait 0.017\n"    // the splash, until the challenge list is in
    "tap 640 360\n"
    "wait 0.017\n"    // the main menu, until the winners and the coins are in
    "mark menu\n";

void BM_ColdStartToMainMenu(benchmark::State& state) {
  const bool window = state.range(0) == 1;
  std::optional<bench::VirtualDisplay> display;
  if (window) {
    display.emplace();
    if (!display->Ok()) {
      state.SkipWithError("no X display (Xvfb missing?)");
      return;
    }
  }
  platform_test::TempDir work;
  bench::LocalServer server(work.path() / "server", BenchSeed());
  if (!server.Ok()) {
    state.SkipWithError("the local server did not start");
    return;
  }
  std::ofstream(work.path() / "start.txt") << kColdStartScript << "screenshot " << (work.path() / "menu.png").string() << "\n";
  std::vector<double> menu, firstFrame, bare, residentMiB, pictures;
  int run = 0;
  for (auto _ : state) {
    const path data = work.path() / ("data" + std::to_string(run++));  // every start a first start
    std::vector<std::string> args{APP_BINARY, "--config", server.Config().string(), "--data-dir", data.string(),
                                  "--script", (work.path() / "start.txt").string()};
    if (!window) args.insert(args.begin() + 1, "--headless");
    bench::Process app(args, work.path() / "app.err");
    const auto mark = app.Await("mark menu", 60);
    if (!mark || app.Wait() != 0) {
      state.SkipWithError("the app did not reach the main menu");
      break;
    }
    menu.push_back(mark->second);
    long textures = 0, resident = 0;
    std::sscanf(mark->first.c_str(), "mark menu textures=%ld device_textures=%*d text_strings=%*d nodes=%*d resident_kib=%ld",
                &textures, &resident);
    pictures.push_back(static_cast<double>(textures));
    residentMiB.push_back(static_cast<double>(resident) / 1024.0);

    std::vector<std::string> first{APP_BINARY, "--frames", "1", "--data-dir", (data.string() + "-frame")};
    if (!window) first.insert(first.begin() + 1, "--headless");
    const auto t0 = std::chrono::steady_clock::now();
    bench::Process frame(first, work.path() / "frame.err");
    if (frame.Wait() != 0) {
      state.SkipWithError("the app's first frame failed");
      break;
    }
    firstFrame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    const auto t1 = std::chrono::steady_clock::now();
    bench::Process sdl({SelfPath(), "--bare-start", "gl"}, work.path() / "bare.err");
    if (sdl.Wait() != 0) {
      state.SkipWithError("the bare SDL program failed");
      break;
    }
    bare.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count());
  }
  // What the last start showed: the winners' pictures must be there, or nothing was measured.
  const auto shot = engine::Image::DecodeFile((work.path() / "menu.png").string());
  if (!menu.empty() && (!shot || WinnerBlocks(*shot) < 20)) state.SkipWithError("the main menu showed no winners");
  state.SetLabel(window ? "window" : "headless");
  state.counters["menu_median_ms"] = Median(menu);
  state.counters["first_frame_median_ms"] = Median(firstFrame);
  state.counters["bare_sdl_median_ms"] = Median(bare);
  state.counters["menu_rss_median_MiB"] = Median(residentMiB);
  state.counters["menu_pictures"] = Median(pictures);
  state.counters["ratio"] = Median(menu) / 1000.0;
  if (!window) state.counters["goal"] = 1.0;
}
BENCHMARK(BM_ColdStartToMainMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

// --------------------------------------------------------------------------- busy stage

// The film maker as the app opens it (the real scene table and app state, no backend), in a
// window on the accelerated renderer, playing the busy story over and over. Every frame of the
// playback is timed, unpaced: the walks and the keyframe changes.
void BM_BusyStageInWindow(benchmark::State& state) {
  bench::VirtualDisplay display;
  if (!display.Ok() || !bench::UseVideoDriver("x11")) {
    state.SkipWithError("no X display (Xvfb missing?)");
    return;
  }
  platform_test::TempDir work;
  std::vector<double> ms;
  {
    AppSceneOptions options;
    options.root = HISTORIAS_ROOT;
    options.assets = Assets();
    options.dataDir = work.path() / "data";
    options.headless = true;  // sound into the loopback device
    AppScenes app(options);
    std::string error;
    engine::Engine engine(std::make_unique<engine::ManualClock>(1.0 / 60));
    // Unpaced: Xvfb's presents wait for a made-up 60 Hz vblank, which would hide the frame's cost.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    auto backend = engine::SdlBackend::Create("Historias", 1280, 720, &error, engine::RendererKind::Gl);
    SDL_ResetHint(SDL_HINT_RENDER_VSYNC);
    if (!app.Open(&error) || !backend) {
      state.SkipWithError(("no app or window: " + error).c_str());
      return;
    }
    engine::Resources::Default().SetRoot(Assets());
    engine.SetBackend(std::move(backend));
    if (!app.Register(engine, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    engine.Scenes().LoadScene("Game");
    for (int i = 0; i < 10; ++i) engine.RunFrame();
    Data* data = Data::Instance();
    UIManager* ui = UIManager::Instance();
    if (!data || !data->scenesData || !ui || !ui->filmMakerUI) {
      state.SkipWithError("the film maker did not open");
      return;
    }
    ScenesData& store = *data->scenesData;
    store.scenes.clear();
    for (const std::string& text : BusyFilm()) {
      SceneData s;
      s.Deserialize(text);
      store.scenes.push_back(s);
    }
    store.currentSceneId = 1;
    store.AddSceneObjectsToScene(true);
    ui->filmMakerUI->timeline->Reset();
    for (int i = 0; i < 30; ++i) engine.RunFrame();
    const Scenario* stage = Scenario::Instance();
    if (!stage || stage->sceneObejctsManager->Count() != 40 || stage->sceneObejctsManager->GetAvatarsInScene().size() != 10) {
      state.SkipWithError("the busy story is not on the stage");
      return;
    }
    for (auto _ : state) {
      ui->filmMakerUI->OnTimelinePlay(true);
      for (int i = 0; i < 60 * 12 && ui->filmMakerUI->state == FilmMakerUI::states::PLAYING; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.RunFrame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
      ui->filmMakerUI->OnTimelinePlay(false);
      for (int i = 0; i < 5; ++i) engine.RunFrame();
    }
    engine.DestroyAll();
  }
  bench::UseVideoDriver("offscreen");
  if (ms.empty()) {
    state.SkipWithError("the story did not play");
    return;
  }
  const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["mean_ms"] = mean;
  state.counters["median_ms"] = Median(ms);
  state.counters["p95_ms"] = Percentile(ms, 0.95);
  state.counters["ratio"] = mean / kFrameBudgetMs;
  state.counters["goal"] = 1.0;
}
BENCHMARK(BM_BusyStageInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// --------------------------------------------------------------------------- long session

// One round of what a child does, in about 40 s of app time: a story made (named, two
// characters, the first moved, a second keyframe where it walks back, played, saved by the
// menu), the child's own story played, and a winner's busy story found by likes and by date and
// played. The first round answers yes to the first-story question.
std::string SessionRound(int round) {
  std::string s = "tap 750 600\nwait 0.3\ntap 1192 628\nwait 0.5\n";  // Mis historias, the round +
  if (round == 0) s += "tap 790 458\nwait 0.5\n";
  s += "type Historia " + std::to_string(round) + "\nkey Return\nwait 1\n";
  s += "tap 582 646\nwait 0.3\ntap 755 646\nwait 0.3\ntap 384 318\nwait 0.5\n";  // +, Personajes, one
  s += "drag 640 380 300 400 0.5\nwait 2.2\n";
  s += "tap 582 646\nwait 0.3\ntap 755 646\nwait 0.3\ntap 536 318\nwait 0.5\n";  // another
  s += "tap 698 646\nwait 0.3\ntap 858 626\nwait 0.3\ndrag 300 380 900 380 0.6\nwait 2.2\n";  // a new keyframe
  s += "tap 298 626\nwait 6\ntap 72 624\nwait 0.3\n";                                       // played
  s += "tap 64 64\nwait 0.5\ntap 790 458\nwait 1\ntap 735 435\nwait 1.5\n";  // saved; the challenge later
  s += "tap 750 600\nwait 0.5\ntap 198 310\nwait 1.5\ntap 402 633\nwait 5\ntap 64 64\nwait 1\n";  // own story
  s += "tap 310 600\nwait 0.5\ntap 1152 528\nwait 1\ntap 805 169\nwait 1\n";  // the winners, by date
  s += "tap " + std::to_string(198 + 220 * (round % 3)) + " 320\nwait 1.5\ntap 402 633\nwait 7\ntap 64 64\nwait 1\n";
  return s + "mark round " + std::to_string(round) + "\n";
}

struct Sample {
  long residentKiB, openFiles, textures, deviceTextures, textStrings, nodes;
  // Pictures besides the rendered texts (a cache of its own, bounded) and the thumbnails of the
  // stories made so far (one each, shown in the child's list).
  long OtherPictures(int round) const { return textures - textStrings - (round + 1); }
};

// Grows on every round after the baseline, never coming back down: what a leak looks like.
template <class Value>
bool OnlyGrows(const std::vector<Sample>& samples, size_t from, Value value) {
  if (samples.size() < from + 3) return false;
  for (size_t i = from + 1; i < samples.size(); ++i)
    if (value(samples[i], i) <= value(samples[i - 1], i - 1)) return false;
  return true;
}

void BM_LongSessionMemory(benchmark::State& state) {
  constexpr int kRounds = 24, kBaseline = 1;  // the baseline: after two rounds, about a minute and a half
  platform_test::TempDir work;
  bench::LocalServer server(work.path() / "server", BenchSeed());
  if (!server.Ok()) {
    state.SkipWithError("the local server did not start");
    return;
  }
  std::string script = "wait 0.017\ntap 640 504\nwait 0.017\ntap 640 360\nwait 0.1\n";
  for (int i = 0; i < kRounds; ++i) script += SessionRound(i);
  std::ofstream(work.path() / "session.txt") << script;
  std::vector<Sample> samples;
  for (auto _ : state) {
    samples.clear();
    bench::Process app({APP_BINARY, "--headless", "--config", server.Config().string(), "--data-dir",
                        (work.path() / "data").string(), "--script", (work.path() / "session.txt").string()},
                       work.path() / "app.err");
    for (int i = 0; i < kRounds; ++i) {
      const auto mark = app.Await("mark round", 600);
      if (!mark) break;
      Sample s{bench::ResidentKiB(app.Pid()), bench::OpenFiles(app.Pid()), 0, 0, 0, 0};
      std::sscanf(mark->first.c_str(), "mark round %*d textures=%ld device_textures=%ld text_strings=%ld nodes=%ld",
                  &s.textures, &s.deviceTextures, &s.textStrings, &s.nodes);
      samples.push_back(s);
    }
    if (app.Wait() != 0 || samples.size() != static_cast<size_t>(kRounds)) {
      state.SkipWithError("the session did not run to its end");
      return;
    }
  }
  const Sample& first = samples[kBaseline];
  const Sample& last = samples.back();
  state.counters["rounds"] = kRounds;
  state.counters["rss_first_MiB"] = first.residentKiB / 1024.0;
  state.counters["rss_last_MiB"] = last.residentKiB / 1024.0;
  state.counters["fds_first"] = static_cast<double>(first.openFiles);
  state.counters["fds_last"] = static_cast<double>(last.openFiles);
  state.counters["textures_first"] = static_cast<double>(first.textures);
  state.counters["textures_last"] = static_cast<double>(last.textures);
  state.counters["text_strings_last"] = static_cast<double>(last.textStrings);
  state.counters["other_pictures_first"] = static_cast<double>(first.OtherPictures(kBaseline));
  state.counters["other_pictures_last"] = static_cast<double>(last.OtherPictures(kRounds - 1));
  state.counters["device_textures_last"] = static_cast<double>(last.deviceTextures);
  state.counters["nodes_first"] = static_cast<double>(first.nodes);
  state.counters["nodes_last"] = static_cast<double>(last.nodes);
  // 1 where a count rose on every round: open files, pictures besides texts and thumbnails, nodes.
  state.counters["fds_only_grow"] = OnlyGrows(samples, kBaseline, [](const Sample& s, size_t) { return s.openFiles; });
  state.counters["pictures_only_grow"] =
      OnlyGrows(samples, kBaseline, [](const Sample& s, size_t i) { return s.OtherPictures(static_cast<int>(i)); });
  state.counters["nodes_only_grow"] = OnlyGrows(samples, kBaseline, [](const Sample& s, size_t) { return s.nodes; });
  state.counters["ratio"] = static_cast<double>(last.residentKiB) / static_cast<double>(first.residentKiB);
  state.counters["goal"] = 1.1;
}
BENCHMARK(BM_LongSessionMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--bare-start") == 0) return bench::BareStart(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
