/*
 * Plays a story through an engine of its own on a hand-stepped clock and writes each step as one
 * picture plus the matching slice of sound. ExportFilm builds the app state, the stage and the
 * film panel, starts playback over the event bus, then repeats capture, encode, advance until the
 * movie-over event, a stop request, an error or a frame cap. RunFilmExportCommand wraps it for the
 * command line, with ReadFilmForExport loading the JSON that WriteFilmForExport produces. A stop
 * request travels from the signal handler through gStop to the cancelled callback, which the frame
 * loop polls.
 */
#include "playback/film_export.h"

#include <signal.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/data.h"
#include "app/events.h"
#include "customization/colors_manager.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "editor/film_maker_ui.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "editor/stage_scenes.h"
#include "editor/timeline.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/ui_button.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"
#include "platform/json.h"
#include "platform/log.h"
#include "playback/media_services.h"
#include "playback/movement_manager.h"

namespace {

// Used for both the mixer and the video file, so the samples rendered are at the rate the file
// declares.
constexpr int kSampleRate = 48000;

// The player's film panel: the clock and its playhead, with the buttons it expects.
FilmMakerUI* BuildFilmPanel(engine::Engine& engine) {
  engine::Node* ui = engine.CreateNode("FilmUI");
  engine::Node* panel = ui->CreateChild("Panel");
  auto* film = ui->AddComponent<FilmMakerUI>();
  film->inGame = false;
  film->panel = panel;
  auto button = [&](const char* name) { return panel->CreateChild(name)->AddComponent<engine::Button>(); };
  film->nextButton = button("Next");
  film->prevButton = button("Prev");
  film->deleteButton = button("Delete");
  film->playButton = button("Play");
  film->playButton->GetNode()->AddComponent<PlayButton>();
  auto* timeline = ui->AddComponent<Timeline>();
  timeline->filmMakerUI = film;
  timeline->container = panel->CreateChild("Markers");
  timeline->keyframe = [](engine::Engine& e, engine::Node* parent) {
    engine::Node* n = e.CreateNode("Marker", parent);
    n->AddComponent<KeyFrameUI>();
    return n;
  };
  timeline->keyFrameMarker = panel->CreateChild("Playhead")->AddComponent<KeyframeMarker>();
  film->timeline = timeline;
  return film;
}

}  // namespace

FilmExportResult ExportFilm(const FilmExportOptions& o) {
  FilmExportResult result;
  // Refused before an engine or a file exists, so there is nothing to tear down.
  if (o.keyframes.empty()) {
    result.error = "the film has no keyframes";
    return result;
  }
  const std::string assets = o.assets.string();
  engine::Resources::Default().SetRoot(assets);
  // Time moves only through Step, so slow drawing or encoding cannot drop or stretch frames.
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  // The floor of 1 keeps the division defined for an fps of zero or less. At 30 fps a step is
  // about 0.033 s.
  const double step = 1.0 / std::max(1, o.fps);

  // The app state the stage reads: records, dressing, palettes and the film store.
  engine::Node* app = engine.CreateNode("App");
  Data* data = app->AddComponent<Data>(Data::Config{});
  auto* items = app->AddComponent<Items>();
  items->LoadConfigured(assets + "/data");
  items->AddShippedItems(assets + "/data/catalogue.json");
  auto* customizer = app->AddComponent<Customizer>();
  customizer->LoadShipped();
  auto* colors = app->AddComponent<ColorsManager>();
  colors->LoadFolder(assets + "/palettes");
  auto* store = app->AddComponent<ScenesData>();
  data->items = items;
  data->customizer = customizer;
  data->colorsManager = colors;
  data->scenesData = store;

  // The music and the playback sounds, mixed by OpenAL into memory.
  std::string error;
  auto device = platform::AudioDevice::OpenLoopback(kSampleRate, &error);
  // A missing mixer does not end the export: the null device is passed on and the frame loop
  // writes silence in its place.
  if (!device) platform::Log::Warning("Export: no sound mixer (" + error + "); the file stays silent");
  MediaServices media(o.assets, device.get());
  media.InstallManagers(*app);

  Scenario* scenario = StageScenes::BuildPlayer(engine);
  AddMovement(*scenario);  // the avatars walk in the exported film as they do in the player
  FilmMakerUI* film = BuildFilmPanel(engine);
  // A step of zero seconds gives the new components a frame without spending film time.
  // MusicManager subscribes to scene changes in its Start, so that must have run before the event
  // sent below.
  engine.Step(0.0);

  store->currentFilmData = std::make_shared<ScenesData::FilmData>();
  store->currentFilmData->speed = o.speed;
  store->currentFilmData->framecount = int(o.keyframes.size());
  store->loadedDone = true;
  store->scenes.clear();
  for (const auto& text : o.keyframes) {
    SceneData keyframe;
    if (!keyframe.Deserialize(text)) platform::Log::Warning("Export: a keyframe could not be read; it stays empty");
    // Pushed even when unreadable: the number of scenes stays equal to framecount and later
    // keyframes keep their places.
    store->scenes.push_back(keyframe);
  }
  store->currentSceneId = 1;
  scenario->sceneObejctsManager->ResetScene();
  film->timeline->Reset();
  store->AddSceneObjectsToScene(true);
  film->timeline->JumpTo(1);
  engine.Step(0.0);
  // No level is loaded here, so the event is sent by hand. For a name other than "Game"
  // MusicManager chooses the intro track.
  Events::OnSceneChange.Invoke("Player");  // the player's music
  bool over = false;
  // The listener writes to a local, so it has to be removed, under the same owner and key, before
  // this function returns.
  Events::OnMovieOver.Add(&over, "export", [&over] { over = true; });
  Events::OnTimelinePlay.Invoke(true);
  engine.Step(0.0);

  // One more than the steps needed, because the picture at time zero is written too: 2.5 s at 30
  // fps gives 75 + 1 = 76. It is the total reported to progress and the base of the loop's cap.
  const int total = int(std::ceil(film->timeline->totalTimer * o.fps)) + 1;
  platform::VideoExporter::Options eo;
  eo.format = o.format;
  eo.width = o.width;
  eo.height = o.height;
  eo.fps = o.fps;
  eo.sampleRate = kSampleRate;
  eo.audio = true;
  // On failure both branches below are skipped; ok stays false and the reason is already in
  // result.error.
  auto exporter = platform::VideoExporter::Open(o.out, eo, &result.error);
  if (exporter && scenario->cam) {
    // The stage is drawn as the app draws it, through the headless back end (GL where there is
    // one), into a screen of the file's size; a frame where nothing moved is not drawn again.
    auto backend = std::make_unique<engine::HeadlessBackend>(exporter->Width(), exporter->Height());
    // The engine takes ownership of the back end, so a plain pointer is kept for capturing.
    engine::HeadlessBackend* screen = backend.get();
    engine.SetBackend(std::move(backend));
    bool drawn = screen->Ok() && screen->Render(engine);
    std::optional<engine::Image> picture;
    const int samplesPerFrame = kSampleRate / std::max(1, o.fps);
    // Two floats per sample, one for each channel: at 30 fps 1600 samples, so 3200 zeros.
    std::vector<float> silence(size_t(samplesPerFrame) * 2, 0.0f);
    // A film that never reports its end stops a little after its length.
    for (int frame = 0; frame < total + o.fps; ++frame) {
      if (o.cancelled && o.cancelled()) {
        result.cancelled = true;
        break;
      }
      // The first pass has no picture yet and must capture one even if nothing was drawn. Later an
      // undrawn step keeps the old picture, which is then repeated without a new capture.
      const bool fresh = drawn || !picture;
      if (fresh) picture = screen->CaptureFrame(engine);
      // AddFrame gets a bare pointer without dimensions, so the size has to be checked here.
      if (!picture || picture->Width() != exporter->Width() || picture->Height() != exporter->Height()) {
        result.error = "the stage could not be drawn";
        break;
      }
      // Rendered even when the picture is repeated, since the sound moves on while the stage
      // stands still.
      std::vector<float> sound = device ? device->Render(samplesPerFrame) : silence;
      if (!(fresh ? exporter->AddFrame(picture->Data(), &result.error) : exporter->AddSameFrame(&result.error)) ||
          !exporter->AddAudio(sound.data(), samplesPerFrame, &result.error))
        break;
      // Counted only once both picture and sound are in the file.
      ++result.frames;
      if (o.progress) o.progress(result.frames, total);
      // Tested after writing, so the frame on which the film ended is included.
      if (over) break;
      // Advancing after the write makes the first frame show the film at time zero.
      engine.Step(step);
      drawn = engine.LastFrameDrawn();
    }
    // Errors raised inside the loop only break out of it; here they decide between dropping the
    // file and finishing it.
    if (result.cancelled || !result.error.empty()) exporter->Cancel();
    else result.ok = exporter->Finish(&result.error);
  } else if (exporter) {
    exporter->Cancel();
    result.error = "the stage has no camera";
  }
  Events::OnMovieOver.Remove(&over, "export");
  Events::OnTimelinePlay.Invoke(false);
  // The audio pump and the sound sources hold the device's plain pointer. The device is declared
  // after the engine and would be destroyed first, so the nodes have to go now.
  engine.DestroyAll();
  result.seconds = result.frames * step;
  return result;
}

bool WriteFilmForExport(const std::filesystem::path& file, const std::vector<std::string>& keyframes, int speed,
                        std::string* error) {
  platform::Json film = {{"speed", speed}, {"keyframes", keyframes}};
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << platform::ToJsonText(film);
  // A file that could not be opened leaves the stream failed, so this test covers that case too.
  if (!out.good()) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

bool ReadFilmForExport(const std::filesystem::path& file, FilmExportOptions* options, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto film = platform::ParseJson(text.str(), error);
  const platform::Json* keyframes = film ? platform::GetMember(*film, "keyframes") : nullptr;
  if (!keyframes || !keyframes->is_array()) {
    // When parsing failed, the parser's own message is kept.
    if (error && film) *error = "no keyframes in " + file.string();
    return false;
  }
  // The list is replaced, not extended, and entries that are not strings are dropped. Until this
  // point the options are untouched.
  options->keyframes.clear();
  for (const auto& k : *keyframes)
    if (k.is_string()) options->keyframes.push_back(k.get<std::string>());
  options->speed = int(platform::GetInt(*film, "speed", 0));
  return !options->keyframes.empty();
}

namespace {

// Atomic because the signal handler sets it while the frame loop may be reading it.
std::atomic<bool> gStop{false};

}  // namespace

// Exit status: 0 when the file was written, 1 when the film could not be read or exported, 2 for
// bad arguments, 3 when cancelled.
int RunFilmExportCommand(int argc, char** argv) {
  FilmExportOptions o;
  std::filesystem::path filmFile;
  std::string assets;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Consumes the following argument by moving i. An option at the end of the line yields "",
    // which the checks on each value or the usage check below turn down.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--export-film") filmFile = next();
    else if (a == "--out") o.out = next();
    else if (a == "--assets") assets = next();
    else if (a == "--format") {
      std::string f = next();
      if (f == "webm") o.format = platform::VideoExporter::Format::WEBM_VP9;
      else if (f != "mp4") return std::fprintf(stderr, "export: --format is mp4 or webm\n"), 2;
    } else if (a == "--size") {
      int w = 0, h = 0;
      // Both numbers must be read: "1280x720" gives 2 matches, "1280" only 1.
      if (std::sscanf(next().c_str(), "%dx%d", &w, &h) != 2) return std::fprintf(stderr, "export: --size WxH\n"), 2;
      o.width = w;
      o.height = h;
    } else {
      return std::fprintf(stderr, "export: unknown argument %s\n", a.c_str()), 2;
    }
  }
  if (filmFile.empty() || o.out.empty() || assets.empty()) {
    std::fprintf(stderr, "usage: app --export-film FILM --out PATH --assets DIR [--format mp4|webm] [--size WxH]\n");
    return 2;
  }
  o.assets = assets;
  std::string error;
  if (!ReadFilmForExport(filmFile, &o, &error)) {
    std::fprintf(stderr, "export: %s\n", error.c_str());
    return 1;
  }
  // Asked to stop: the frame in hand is the last, and the unfinished file goes.
  struct sigaction stop {};
  stop.sa_handler = [](int) { gStop = true; };
  // Installed after the film is read; until then a signal ends the process in the default way,
  // with no video begun.
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  o.cancelled = [] { return gStop.load(); };
  o.progress = [](int frame, int total) {
    std::printf("progress %d %d\n", frame, total);
    // Output to a pipe is buffered in blocks, so without the flush the reader would get progress
    // in late bursts.
    std::fflush(stdout);
  };
  FilmExportResult r = ExportFilm(o);
  // Tested before ok, since a cancelled run has ok false as well but carries no error text.
  if (r.cancelled) {
    std::printf("cancelled\n");
    return 3;
  }
  if (!r.ok) {
    std::fprintf(stderr, "export: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("done %s\n", o.out.c_str());
  std::fflush(stdout);
  return 0;
}
