// The app binary: parses the command line, opens the data folder, a window or the headless
// surface, has the wiring build the scene table and runs the frame loop (optionally scripted,
// with screenshots).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend_managers.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/sdl_backend.h"
#include "platform/data_folder.h"
#include "platform/log.h"
#include "platform/random.h"
#include "playback/film_export.h"
#include "records/text.h"
#include "script_player.h"
#include "wiring/app_scenes.h"

#ifndef HISTORIAS_ROOT
// When the build defines no root, paths resolve against the working directory, so the app then has
// to be started from the folder that holds assets and config.
#define HISTORIAS_ROOT "."
#endif

namespace {

// Taken from ScriptPlayer rather than repeated, so the manual clock advances by the same step the
// player counts in.
constexpr double kFrameStep = ScriptPlayer::kFrameStep;
constexpr uint64_t kScriptedSeed = 20261224;

// An empty string means the flag was not given. The two run limits are optionals instead, because
// zero is a valid value for them: --frames 0 runs no frame and is not the same as leaving the flag
// out.
struct LaunchOptions {
  bool help = false;
  bool headless = false;
  std::optional<double> seconds;
  std::optional<long> frames;
  std::string screenshot;
  std::string script;
  std::string config;
  std::string dataDir;
  std::string assets = std::string(HISTORIAS_ROOT) + "/assets";
  std::string scene;
  int width = 1280;
  int height = 720;
  engine::RendererKind renderer = engine::RendererKind::Auto;
};

constexpr const char* kUsage =
    "usage: app [--headless] [--seconds S | --frames N] [--screenshot PATH] [--script FILE]\n"
    "           [--config FILE] [--data-dir DIR] [--assets DIR] [--scene NAME] [--size WxH]\n"
    "           [--renderer software|gl] [--help]\n";

// What --help adds after the usage: where the app keeps what it writes, so a parent can find it.
void PrintFolders(const std::filesystem::path& data) {
  // The temporary paths built for the two logs live until the end of the whole printf statement,
  // so their c_str() pointers stay valid while it prints.
  std::printf("\nkeys: F11 switches fullscreen on and off\n"
              "data folder: %s (--data-dir changes it)\n"
              "app log:     %s\n"
              "server log:  %s (when started by scripts/run)\n",
              data.c_str(), (data / "debug.log").c_str(), (data / "server" / "server.log").c_str());
}

// The window icon: the story book on the app's purple round button.
std::optional<engine::Image> AppIcon() {
  constexpr int kSide = 64;
  auto& res = engine::Resources::Default();
  std::optional<engine::Image> icon = res.LoadImage("ui/button_round_purple.svg", kSide, kSide);
  const std::optional<engine::Image> book = res.LoadImage("icons/stories.svg", kSide * 5 / 8, kSide * 5 / 8);
  // Without the button there is no icon at all; without the book the plain button is still
  // returned.
  if (!icon || !book) return icon;
  // Centres the book: at 64 * 5 / 8 = 40 pixels a side the offset is (64 - 40) / 2 = 12, which
  // keeps every ox + x and oy + y inside the button.
  const int ox = (kSide - book->Width()) / 2, oy = (kSide - book->Height()) / 2;
  for (int y = 0; y < book->Height(); ++y)
    for (int x = 0; x < book->Width(); ++x) {
      const engine::Rgba8 top = book->GetPixel(x, y), under = icon->GetPixel(ox + x, oy + y);
      // Weighs the book's colour by its alpha and the button's by the rest. With alpha 128, 200
      // over 100 gives (200 * 128 + 100 * 127) / 255 = 150. The sums are done in int, so they do
      // not overflow a byte before the division.
      auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * top.a + b * (255 - top.a)) / 255); };
      icon->SetPixel(ox + x, oy + y, {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b),
                                      static_cast<uint8_t>(top.a + under.a * (255 - top.a) / 255)});
    }
  return icon;
}

// Fills `o`; on a bad command line returns false with the reason in `error`.
bool ParseArgs(int argc, char** argv, LaunchOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after the flag and moves i onto it, so the loop does not read it again as
    // a flag. Whatever follows is taken, even if it starts with dashes.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--seconds") {
      double s = 0;
      // error is already set when the value was missing, and that message is kept; only a value
      // that is there but unusable gets the text about numbers.
      if (!value(&v) || !ParseNumber(v, &s) || s < 0) return error.empty() ? (error = "--seconds wants a number >= 0", false) : false;
      o.seconds = s;
    } else if (arg == "--frames") {
      long n = 0;
      if (!value(&v) || !ParseInteger(v, &n) || n < 0) return error.empty() ? (error = "--frames wants a whole number >= 0", false) : false;
      o.frames = n;
    } else if (arg == "--screenshot") {
      if (!value(&o.screenshot)) return false;
    } else if (arg == "--script") {
      if (!value(&o.script)) return false;
    } else if (arg == "--config") {
      if (!value(&o.config)) return false;
    } else if (arg == "--data-dir") {
      if (!value(&o.dataDir)) return false;
    } else if (arg == "--assets") {
      if (!value(&o.assets)) return false;
    } else if (arg == "--scene") {
      if (!value(&o.scene)) return false;
    } else if (arg == "--renderer") {
      if (!value(&v) || !engine::ParseRendererKind(v, &o.renderer))
        return error.empty() ? (error = "--renderer wants software or gl", false) : false;
    } else if (arg == "--size") {
      if (!value(&v)) return false;
      const size_t x = v.find('x');
      long w = 0, h = 0;
      // For "1280x720" the x is at 4, giving "1280" and "720". The npos test has to come first,
      // since x + 1 would wrap round to 0 without it.
      if (x == std::string::npos || !ParseInteger(v.substr(0, x), &w) || !ParseInteger(v.substr(x + 1), &h) || w < 16 || h < 16 ||
          w > 8192 || h > 8192) {
        error = "--size wants WxH, for example 1280x720";
        return false;
      }
      // The range check above limits both sides to 16..8192, so narrowing from long loses nothing.
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else {
      error = "unknown flag " + arg;
      return false;
    }
  }
  // Checked after the loop, so the order of the flags does not matter.
  if (o.seconds && o.frames) {
    error = "--seconds and --frames exclude each other";
    return false;
  }
  // An open-ended run has no last frame to take a picture of.
  if (!o.screenshot.empty() && !o.seconds && !o.frames) {
    error = "--screenshot needs --seconds or --frames";
    return false;
  }
  return true;
}

// Engine warnings and errors go to the app's debug log with everything else.
void RouteEngineLog() {
  engine::SetLogSink([](engine::LogLevel level, std::string_view message) {
    const platform::LogLevel to = level == engine::LogLevel::Error     ? platform::LogLevel::Error
                                  : level == engine::LogLevel::Warning ? platform::LogLevel::Warning
                                                                       : platform::LogLevel::Info;
    platform::Log::Write(to, std::string("engine: ").append(message));
  });
}

}  // namespace

// Returns 2 for a bad command line, script or scene name and 1 when starting up, a script step or
// the screenshot fails. The export flag counts only as the first argument and is handled before
// ParseArgs, which would reject it as unknown.
int main(int argc, char** argv) {
  // The export process the player starts: a story played headless into a video file.
  if (argc > 1 && std::string(argv[1]) == "--export-film") return RunFilmExportCommand(argc, argv);
  LaunchOptions options;
  std::string error;
  if (!ParseArgs(argc, argv, options, error)) {
    std::fprintf(stderr, "app: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  // Answered before the data folder is opened, so asking for help does not depend on a usable one.
  if (options.help) {
    std::printf("%s", kUsage);
    PrintFolders(options.dataDir.empty() ? platform::DataFolder::DefaultRoot() : std::filesystem::path(options.dataDir));
    return 0;
  }
  std::vector<ScriptStep> script;
  // The whole script is parsed up front, so a mistake in it ends the run before a window opens.
  if (!options.script.empty() && !ParseScript(options.script, script, error)) {
    std::fprintf(stderr, "app: %s\n", error.c_str());
    return 2;
  }

  // The data folder comes first: an unusable one stops the app before anything is drawn or
  // written anywhere.
  AppSceneOptions sceneOptions;
  sceneOptions.root = HISTORIAS_ROOT;
  sceneOptions.assets = options.assets;
  sceneOptions.headless = options.headless;
  sceneOptions.dataDir =
      options.dataDir.empty() ? platform::DataFolder::DefaultRoot() : std::filesystem::path(options.dataDir);
  // Lives longer than the engine: the scenes it registers keep pointers into it.
  AppScenes app(sceneOptions);
  if (!app.Open(&error)) {
    std::fprintf(stderr, "app: the data folder %s cannot be used: %s\n", sceneOptions.dataDir.c_str(), error.c_str());
    return 1;
  }
  platform::Log::Open(sceneOptions.dataDir / "debug.log");
  RouteEngineLog();
  app.SetBackend(LoadBackendConfig(options.config.empty() ? std::string(HISTORIAS_ROOT) + "/config/local.json"
                                                          : options.config));

  // Has to precede AppIcon below, which loads its pictures through these same default resources.
  engine::Resources::Default().SetRoot(options.assets);

  // Scripted and headless runs step a fixed 1/60 s per frame so they repeat exactly.
  const bool manual = options.headless || !script.empty() || options.frames.has_value();
  std::unique_ptr<engine::Clock> clock;
  if (manual) clock = std::make_unique<engine::ManualClock>(kFrameStep);
  // So do their draws of chance (where a prop lands, the parental gate's question).
  if (manual) platform::Random::Seed(kScriptedSeed);
  engine::Engine engine(std::move(clock));

  if (options.headless) {
    auto backend = std::make_unique<engine::HeadlessBackend>(options.width, options.height, options.renderer);
    if (!backend->Ok()) {
      std::fprintf(stderr, "app: no offscreen renderer\n");
      return 1;
    }
    engine.SetBackend(std::move(backend));
  } else {
    auto backend = engine::SdlBackend::Create("Historias", options.width, options.height, &error, options.renderer);
    if (!backend) {
      std::fprintf(stderr, "app: %s (try --headless)\n", error.c_str());
      return 1;
    }
    // A missing icon is not an error; the window simply goes without one.
    if (const auto icon = AppIcon()) backend->SetIcon(*icon);
    engine.SetBackend(std::move(backend));
  }

  const std::optional<std::string> table = app.Register(engine, &error);
  if (!table) {
    std::fprintf(stderr, "app: %s\n", error.c_str());
    return 1;
  }
  std::string start = *table;
  if (!options.scene.empty()) {
    // Scene names can be checked only now, after Register has filled the table.
    if (!engine.Scenes().Has(options.scene)) {
      std::fprintf(stderr, "app: unknown scene %s\n", options.scene.c_str());
      return 2;
    }
    start = options.scene;
  }
  engine.Scenes().LoadScene(start);

  ScriptPlayer runner(engine, !options.headless);
  int status = 0;
  if (!script.empty()) {
    runner.Frame();  // the start scene is built at the end of the first frame
    for (const ScriptStep& step : script) {
      // Quitting midway ends the script without counting as a failure; status stays 0.
      if (runner.Quit()) break;
      if (!runner.Run(step)) {
        status = 1;
        break;
      }
    }
  } else if (options.frames || options.seconds) {
    if (manual || options.frames) {
      // With a fixed step, seconds become a frame count: 2 seconds at 1/60 s are 120 frames.
      const long frames = options.frames ? *options.frames : ScriptPlayer::FramesFor(*options.seconds);
      for (long i = 0; i < frames && !runner.Quit(); ++i) runner.Frame();
    } else {
      while (!runner.Quit() && engine.Time() < *options.seconds) runner.Frame();
    }
    // Also reached when the run was quit early. A failed picture changes only the exit status, so
    // the teardown below still happens.
    if (!options.screenshot.empty() && !runner.Screenshot(options.screenshot)) status = 1;
  } else {
    while (!runner.Quit()) runner.Frame();
  }
  // Done while app is still alive, because the scenes point into it. The log sink is removed
  // afterwards, so engine messages from the teardown still reach the debug log.
  engine.DestroyAll();
  engine::SetLogSink({});
  return status;
}
