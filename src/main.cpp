// The app binary: parses the command line, opens a window or the headless surface, registers
// the scenes and runs the frame loop (optionally scripted, with screenshots).
#include <SDL.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_scenes.h"
#include "app/data.h"
#include "backend/asset_bundles_manager.h"
#include "backend/backend_managers.h"
#include "community/install.h"
#include "customization/colors_manager.h"
#include "customization/art_gallery.h"
#include "editor/scene_data_stage.h"
#include "editor/stage_scenes.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/sdl_backend.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "menus/menu_overlays.h"
#include "menus/menu_scenes.h"
#include "film/scenes_data.h"
#include "platform/data_folder.h"
#include "platform/device_id.h"
#include "platform/log.h"
#include "playback/media_services.h"

#ifndef HISTORIAS_ROOT
#define HISTORIAS_ROOT "."
#endif

namespace {

constexpr double kFrameStep = 1.0 / 60.0;

struct LaunchOptions {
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
    "           [--renderer software|gl]\n";

bool ParseDouble(const std::string& s, double* out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, *out);
  return ec == std::errc() && p == end && std::isfinite(*out);
}

bool ParseLong(const std::string& s, long* out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, *out);
  return ec == std::errc() && p == end;
}

// Fills `o`; on a bad command line returns false with the reason in `error`.
bool ParseArgs(int argc, char** argv, LaunchOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--seconds") {
      double s = 0;
      if (!value(&v) || !ParseDouble(v, &s) || s < 0) return error.empty() ? (error = "--seconds wants a number >= 0", false) : false;
      o.seconds = s;
    } else if (arg == "--frames") {
      long n = 0;
      if (!value(&v) || !ParseLong(v, &n) || n < 0) return error.empty() ? (error = "--frames wants a whole number >= 0", false) : false;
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
      if (x == std::string::npos || !ParseLong(v.substr(0, x), &w) || !ParseLong(v.substr(x + 1), &h) || w < 16 || h < 16 ||
          w > 8192 || h > 8192) {
        error = "--size wants WxH, for example 1280x720";
        return false;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else {
      error = "unknown flag " + arg;
      return false;
    }
  }
  if (o.seconds && o.frames) {
    error = "--seconds and --frames exclude each other";
    return false;
  }
  if (!o.screenshot.empty() && !o.seconds && !o.frames) {
    error = "--screenshot needs --seconds or --frames";
    return false;
  }
  return true;
}

// ------------------------------------------------------------------ demo scene

engine::RectTransform* UiNode(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size,
                              engine::Vec2 position) {
  engine::Node* n = parent->CreateChild(name);
  auto* rt = n->AddComponent<engine::RectTransform>();
  rt->Pin(anchor, size, position);
  return rt;
}

engine::Text* Label(engine::Node* parent, const std::string& text, int size, engine::Color color, engine::TextAnchor align) {
  engine::Node* n = parent->CreateChild("label");
  n->AddComponent<engine::RectTransform>()->Stretch();
  auto* t = n->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = align;
  t->raycastTarget = false;
  return t;
}

void BuildDemo(engine::Engine& engine) {
  engine::Node* camNode = engine.CreateNode("Main Camera");
  auto* cam = camNode->AddComponent<engine::Camera>();
  cam->isMain = true;
  cam->orthographicSize = 5.0f;
  cam->backgroundColor = {0.56f, 0.80f, 0.95f, 1.0f};

  struct Prop {
    const char* path;
    engine::Vec2 at;
    float height, rotation;
    engine::Color tint;
  };
  const Prop props[] = {
      {"objects/tree", {-6.0f, -1.0f}, 5.0f, 0.0f, {1, 1, 1, 1}},
      {"objects/cat", {-2.5f, -3.5f}, 1.6f, -12.0f, {1, 1, 1, 1}},
      {"objects/ball", {0.5f, -3.2f}, 1.0f, 30.0f, {1.0f, 0.6f, 0.6f, 1}},
      {"objects/bird", {3.5f, 0.5f}, 1.0f, 15.0f, {0.7f, 0.8f, 1.0f, 1}},
      {"objects/sun", {6.5f, 3.5f}, 2.2f, 0.0f, {1, 1, 1, 1}},
  };
  for (const Prop& p : props) {
    engine::Node* n = engine.CreateNode(p.path);
    n->SetLocalPosition(p.at);
    n->SetLocalRotation(p.rotation);
    auto* s = n->AddComponent<engine::SpriteRenderer>();
    s->SetSpritePath(p.path);
    s->color = p.tint;
    if (const auto& tex = s->Sprite(); tex && tex->Height() > 0)
      s->SetSize({p.height * tex->Width() / tex->Height(), p.height});
  }

  engine::Node* canvasNode = engine.CreateNode("Canvas");
  canvasNode->AddComponent<engine::Canvas>();
  engine::RectTransform* title = UiNode(canvasNode, "Title", {0.5f, 1.0f}, {900, 80}, {0, -20});
  Label(title->GetNode(), "¡Hola! Completá tus datos", 48, {0.2f, 0.15f, 0.25f, 1}, engine::TextAnchor::MiddleCenter);

  engine::RectTransform* fieldRt = UiNode(canvasNode, "NameField", {0.5f, 1.0f}, {480, 64}, {0, -130});
  fieldRt->GetNode()->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0.95f};
  auto* field = fieldRt->GetNode()->AddComponent<engine::InputField>();
  field->characterLimit = 24;
  engine::Text* value = Label(fieldRt->GetNode(), "", 30, {0.1f, 0.1f, 0.1f, 1}, engine::TextAnchor::MiddleLeft);
  value->GetRectTransform()->SetOffsets({16, 0}, {-16, 0});
  engine::Text* hint = Label(fieldRt->GetNode(), "Tu nombre", 30, {0.55f, 0.55f, 0.6f, 1}, engine::TextAnchor::MiddleLeft);
  hint->GetRectTransform()->SetOffsets({16, 0}, {-16, 0});
  field->textComponent = value;
  field->placeholder = hint;

  engine::RectTransform* buttonRt = UiNode(canvasNode, "OkButton", {0.5f, 1.0f}, {220, 72}, {0, -220});
  buttonRt->GetNode()->AddComponent<engine::UIImage>()->color = {0.98f, 0.62f, 0.18f, 1};
  auto* button = buttonRt->GetNode()->AddComponent<engine::Button>();
  engine::Text* buttonLabel = Label(buttonRt->GetNode(), "Listo", 34, {1, 1, 1, 1}, engine::TextAnchor::MiddleCenter);
  engine::Ref<engine::Text> titleText = title->GetNode()->GetComponentInChildren<engine::Text>();
  engine::Ref<engine::InputField> fieldRef = field;
  engine::Ref<engine::Text> buttonText = buttonLabel;
  button->onClick.AddListener([titleText, fieldRef, buttonText] {
    if (!titleText || !fieldRef) return;
    const std::string& name = fieldRef->GetText();
    titleText->text = name.empty() ? "¡Hola! Completá tus datos" : "¡Hola, " + name + "!";
    if (buttonText) buttonText->text = "¡Gracias!";
  });
}

// The scenes the app knows, with the app state they share; the start scene is what this
// returns unless --scene names another. The demo scene stays reachable with --scene Demo.
std::string RegisterScenes(engine::Engine& engine, const LaunchOptions& o) {
  engine.Scenes().Register("Demo", BuildDemo);
  RegisterArtGalleryScene(engine);
  AppSceneOptions options;
  options.root = HISTORIAS_ROOT;
  options.assets = o.assets;
  options.dataDir = o.dataDir.empty() ? platform::DataFolder::DefaultRoot() : std::filesystem::path(o.dataDir);
  // Lives as long as the process: the scenes it registers keep pointers into it.
  static std::unique_ptr<AppScenes> app;
  app = std::make_unique<AppScenes>(options);
  std::string error;
  if (!app->Open(&error)) {
    platform::Log::Error("app: the data folder cannot be used: " + error);
    return "Demo";
  }
  platform::Log::Open(options.dataDir / "debug.log");
  const std::string configFile =
      o.config.empty() ? std::string(HISTORIAS_ROOT) + "/config/local.json" : o.config;
  const BackendConfig backend = LoadBackendConfig(configFile);
  const std::string deviceId = platform::DeviceId::Get(platform::DataFolder(options.dataDir));
  const std::filesystem::path dataDir = options.dataDir;
  // The sound device outlives every scene, like the app state that plays through it.
  static std::unique_ptr<MediaServices> media;
  media = MediaServices::Open(o.assets, o.headless);
  app->AddManagerInstaller([](engine::Node& node, Data&) { media->InstallManagers(node); });
  app->AddManagerInstaller([backend, deviceId, dataDir](engine::Node& node, Data& data) {
    data.colorsManager = node.AddComponent<ColorsManager>();
    data.bundlesManager = node.AddComponent<AssetBundlesManager>();
    data.bundlesManager->dataPath = dataDir;  // packs are read from inside the data folder only
    InstallBackendManagers(node, data, backend, deviceId);
    InstallCommunityManagers(node, data, backend);
  });
  app->AddOverlayBuilder(BuildMenuOverlays);  // the simple popup and the parental gate
  const std::string start = app->Register(engine);
  // The film maker and the player take over their named scenes, with the shared overlays first;
  // the film store shows keyframes through their stage.
  StageScenes::Register(engine.Scenes(), [](engine::Engine& e) { app->BuildOverlays(e); });
  MenuScenes::Register(engine.Scenes(), [](engine::Engine& e) { app->BuildOverlays(e); });  // "Login", "UserScreen"
  ScenesData::SetKeyframeShower(&SceneDataStage::AddSceneObjectsToScene);
  return start;
}

// ------------------------------------------------------------------ scripts

struct ScriptStep {
  int line = 0;
  std::string command;
  std::vector<double> numbers;
  std::string text;  // "type" text, "key" name, "screenshot" path
};

bool ParseScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read script " + path;
    return false;
  }
  struct Shape {
    const char* name;
    int numbers;
    bool text;
  };
  static const Shape kShapes[] = {{"tap", 2, false}, {"drag", 5, false}, {"pinch", 5, false}, {"wait", 1, false},
                                  {"type", 0, true}, {"key", 0, true},   {"screenshot", 0, true}};
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    const size_t cmdEnd = raw.find_first_of(" \t", first);
    ScriptStep step;
    step.line = lineNo;
    step.command = raw.substr(first, cmdEnd == std::string::npos ? std::string::npos : cmdEnd - first);
    const size_t argStart = cmdEnd == std::string::npos ? std::string::npos : raw.find_first_not_of(" \t", cmdEnd);
    const std::string rest = argStart == std::string::npos ? "" : raw.substr(argStart);
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
      if (step.command == s.name) shape = &s;
    if (!shape) {
      error = "script line " + std::to_string(lineNo) + ": unknown step \"" + step.command + "\"";
      return false;
    }
    if (shape->text) {
      step.text = rest;
      if (step.text.empty() && step.command != "type") {
        error = "script line " + std::to_string(lineNo) + ": " + step.command + " needs an argument";
        return false;
      }
    } else {
      std::istringstream words(rest);
      std::string w;
      while (words >> w) {
        double d = 0;
        if (!ParseDouble(w, &d)) {
          error = "script line " + std::to_string(lineNo) + ": \"" + w + "\" is not a number";
          return false;
        }
        step.numbers.push_back(d);
      }
      if (static_cast<int>(step.numbers.size()) != shape->numbers) {
        error = "script line " + std::to_string(lineNo) + ": " + step.command + " takes " + std::to_string(shape->numbers) + " numbers";
        return false;
      }
      for (double d : step.numbers)
        if (d < -100000 || d > 100000) {
          error = "script line " + std::to_string(lineNo) + ": number out of range";
          return false;
        }
    }
    steps.push_back(std::move(step));
  }
  return true;
}

class Runner {
 public:
  Runner(engine::Engine& engine, bool paced) : engine_(engine), paced_(paced), next_(std::chrono::steady_clock::now()) {}

  // One frame, paced to 60 per second in a window so scripted moves look like a person's.
  void Frame() {
    engine_.RunFrame();
    if (paced_) {
      next_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kFrameStep));
      const auto now = std::chrono::steady_clock::now();
      if (next_ < now) next_ = now;
      std::this_thread::sleep_until(next_);
    }
  }
  bool Quit() const { return engine_.QuitRequested(); }

  static int FramesFor(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds / kFrameStep))); }

  bool Screenshot(const std::string& path) {
    auto* rb = dynamic_cast<engine::RenderBackend*>(engine_.GetBackend());
    auto image = rb ? rb->CaptureFrame(engine_) : std::nullopt;
    std::string error;
    if (!image || !image->SavePng(path, &error)) {
      std::fprintf(stderr, "app: cannot write screenshot %s: %s\n", path.c_str(), error.empty() ? "no frame" : error.c_str());
      return false;
    }
    return true;
  }

  bool Run(const ScriptStep& s) {
    engine::Input& in = engine_.GetInput();
    const auto& n = s.numbers;
    if (s.command == "tap") {
      in.InjectMouseMove({static_cast<float>(n[0]), static_cast<float>(n[1])});
      in.InjectMouseDown({static_cast<float>(n[0]), static_cast<float>(n[1])});
      Frame();
      in.InjectMouseUp({static_cast<float>(n[0]), static_cast<float>(n[1])});
      Frame();
    } else if (s.command == "drag") {
      const engine::Vec2 a{static_cast<float>(n[0]), static_cast<float>(n[1])}, b{static_cast<float>(n[2]), static_cast<float>(n[3])};
      const int frames = FramesFor(n[4]);
      in.InjectMouseMove(a);
      in.InjectMouseDown(a);
      Frame();
      for (int i = 1; i <= frames; ++i) {
        in.InjectMouseMove(engine::Vec2::Lerp(a, b, static_cast<float>(i) / frames));
        Frame();
      }
      in.InjectMouseUp(b);
      Frame();
    } else if (s.command == "pinch") {
      // Two fingers on a horizontal line through (X, Y), FROM apart, spreading to TO apart.
      const engine::Vec2 c{static_cast<float>(n[0]), static_cast<float>(n[1])};
      const float from = static_cast<float>(n[2]) * 0.5f, to = static_cast<float>(n[3]) * 0.5f;
      const int frames = FramesFor(n[4]);
      constexpr int64_t kA = 9001, kB = 9002;
      in.InjectTouchDown(kA, {c.x - from, c.y});
      in.InjectTouchDown(kB, {c.x + from, c.y});
      Frame();
      for (int i = 1; i <= frames; ++i) {
        const float h = from + (to - from) * static_cast<float>(i) / frames;
        in.InjectTouchMove(kA, {c.x - h, c.y});
        in.InjectTouchMove(kB, {c.x + h, c.y});
        Frame();
      }
      in.InjectTouchUp(kA, {c.x - to, c.y});
      in.InjectTouchUp(kB, {c.x + to, c.y});
      Frame();
    } else if (s.command == "type") {
      in.InjectText(s.text);
      Frame();
    } else if (s.command == "key") {
      const SDL_Keycode key = SDL_GetKeyFromName(s.text.c_str());
      if (key == SDLK_UNKNOWN) {
        std::fprintf(stderr, "app: script line %d: unknown key \"%s\"\n", s.line, s.text.c_str());
        return false;
      }
      in.InjectKey(key, true);
      Frame();
      in.InjectKey(key, false);
      Frame();
    } else if (s.command == "wait") {
      const int frames = n[0] > 0 ? FramesFor(n[0]) : 0;
      for (int i = 0; i < frames && !Quit(); ++i) Frame();
    } else if (s.command == "screenshot") {
      return Screenshot(s.text);
    }
    return true;
  }

 private:
  engine::Engine& engine_;
  bool paced_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace

int main(int argc, char** argv) {
  LaunchOptions options;
  std::string error;
  if (!ParseArgs(argc, argv, options, error)) {
    std::fprintf(stderr, "app: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  std::vector<ScriptStep> script;
  if (!options.script.empty() && !ParseScript(options.script, script, error)) {
    std::fprintf(stderr, "app: %s\n", error.c_str());
    return 2;
  }

  engine::Resources::Default().SetRoot(options.assets);

  // Scripted and headless runs step a fixed 1/60 s per frame so they repeat exactly.
  const bool manual = options.headless || !script.empty() || options.frames.has_value();
  std::unique_ptr<engine::Clock> clock;
  if (manual) clock = std::make_unique<engine::ManualClock>(kFrameStep);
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
    engine.SetBackend(std::move(backend));
  }

  std::string start = RegisterScenes(engine, options);
  if (!options.scene.empty()) {
    if (!engine.Scenes().Has(options.scene)) {
      std::fprintf(stderr, "app: unknown scene %s\n", options.scene.c_str());
      return 2;
    }
    start = options.scene;
  }
  engine.Scenes().LoadScene(start);

  Runner runner(engine, !options.headless);
  int status = 0;
  if (!script.empty()) {
    runner.Frame();  // the start scene is built at the end of the first frame
    for (const ScriptStep& step : script) {
      if (runner.Quit()) break;
      if (!runner.Run(step)) {
        status = 1;
        break;
      }
    }
  } else if (options.frames || options.seconds) {
    if (manual || options.frames) {
      const long frames = options.frames ? *options.frames : Runner::FramesFor(*options.seconds);
      for (long i = 0; i < frames && !runner.Quit(); ++i) runner.Frame();
    } else {
      while (!runner.Quit() && engine.Time() < *options.seconds) runner.Frame();
    }
    if (!options.screenshot.empty() && !runner.Screenshot(options.screenshot)) status = 1;
  } else {
    while (!runner.Quit()) runner.Frame();
  }
  engine.DestroyAll();
  return status;
}
