/*
 * Opens the sound device, puts the music and interface sounds on the app state, and builds the
 * challenge video and the media overlays of the current scene. One plain device pointer is shared
 * by the audio pump and every sound source made here, and none of them owns it, so the device must
 * outlive those nodes. The pointer may be null, in which case the nodes are built all the same and
 * the app stays silent. SetVideoService has to come before BuildChallengeVideo, which copies the
 * address and key into the parser it creates.
 */
#include "playback/media_services.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "platform/log.h"
#include "editor/scenario.h"
#include "editor/screenshot.h"
#include "engine/ui_image.h"
#include "platform/gallery.h"
#include "playback/music_manager.h"
#include "playback/share_panel.h"
#include "playback/share_popup.h"
#include "playback/ui_export_video.h"
#include "playback/ui_photo.h"
#include "playback/video_manager.h"
#include "playback/video_screen.h"
#include "playback/youtube_parser.h"
#include "ui/kit.h"
#include "playback/ui_sfx_manager.h"

namespace {

// Lets a device that nobody listens to drain in step with the app's clock.
class AudioPump : public engine::Component {
 public:
  explicit AudioPump(platform::AudioDevice* device) : device_(device) {}

 protected:
  void Update() override {
    // Passes on the app's own time step, so on a manual clock sound is used up at the pace of the
    // steps and not of real time.
    if (device_) device_->Pump(GetEngine().DeltaTime());
  }

 private:
  // Borrowed from MediaServices; null when no device could be opened.
  platform::AudioDevice* device_;
};

}  // namespace

std::unique_ptr<MediaServices> MediaServices::Open(const std::filesystem::path& assets, bool headless) {
  std::string error;
  std::unique_ptr<platform::AudioDevice> device =
      headless ? platform::AudioDevice::OpenLoopback(48000, &error) : platform::AudioDevice::OpenOutputOrSilent(&error);
  // Nobody takes the samples of a headless app, so the pump has to drain them. ExportFilm opens
  // its loopback without this setting because it collects the samples itself with Render.
  if (device && headless) device->SetDrainOnPump(true);
  if (!device) platform::Log::Error("Sound: " + error + "; the app stays silent");
  auto media = std::make_unique<MediaServices>(assets, device.get());
  // Ownership moves only after the constructor has taken the plain pointer; a device passed in by
  // a caller leaves owned_ empty and stays the caller's.
  media->owned_ = std::move(device);
  return media;
}

MediaServices::MediaServices(const std::filesystem::path& assets, platform::AudioDevice* device)
    : device_(device), clips_(assets), assets_(assets) {}

// owned_ is declared first and therefore destroyed last, after the clips.
MediaServices::~MediaServices() = default;

void MediaServices::InstallManagers(engine::Node& appState) {
  engine::Engine& engine = appState.GetEngine();
  appState.AddComponent<AudioPump>(device_);

  engine::Node* musicNode = engine.CreateNode("Music", &appState);
  // Must be on the same node as MusicManager, which looks up its source there when it starts and
  // ignores scene changes if it finds none.
  SoundSource* music = musicNode->AddComponent<SoundSource>(device_);
  music->loop = true;
  MusicManager* musicManager = musicNode->AddComponent<MusicManager>();
  musicManager->musicIntro = clips_.Get("music_intro");
  musicManager->musicIntro_gain = 0.35f;
  musicManager->musicInGame = clips_.Get("music_ingame");
  musicManager->musicInGame_gain = 0.3f;

  engine::Node* sfxNode = engine.CreateNode("UiSfx", &appState);
  // A second source, so an interface sound does not replace the clip the music is playing.
  sfxNode->AddComponent<SoundSource>(device_);
  UiSfxManager* sfx = sfxNode->AddComponent<UiSfxManager>();
  sfx->coin = clips_.Get("coin");
  sfx->click = clips_.Get("click");
  sfx->boton = clips_.Get("boton");
  sfx->open = clips_.Get("open");
  sfx->close = clips_.Get("close");
  sfx->wrong = clips_.Get("wrong");
  sfx->like = clips_.Get("like");
  sfx->mirelLike = clips_.Get("mirelLike");
}

// Trailing slashes are stripped because the endpoint path added later begins with one. A base made
// only of slashes ends up empty, which turns the stream lookup off.
void MediaServices::SetVideoService(std::string base, std::string key) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  videoBase_ = std::move(base);
  videoKey_ = std::move(key);
}

const std::filesystem::path& MediaServices::Pictures() {
  // An empty path means not looked up yet; after the first successful lookup the stored folder is
  // returned.
  if (pictures_.empty()) pictures_ = platform::UserPicturesFolder();
  return pictures_;
}

VideoManager* MediaServices::BuildChallengeVideo(engine::Node* parent, float width, float height, bool headless,
                                                 bool appClock) {
  engine::Node* container = ui::Pinned(parent, "VideoContainer", {0.5f, 0.5f}, {width, height});
  platform::VideoPlayer::Options options;
  options.audio = !headless;
  options.appClock = appClock;
  options.loop = false;
  auto* screen = container->AddComponent<VideoScreen>(options);
  screen->clip = (assets_ / "video" / "intro.mp4").string();
  screen->display = container->AddComponent<engine::RawImage>();
  // The parser and the manager sit beside the video container, not inside it, so deactivating the
  // container does not deactivate them.
  engine::Node* logic = parent->CreateChild("ChallengeVideo");
  auto* parser = logic->AddComponent<YoutubeParser>();
  parser->url = videoBase_ + "/youtubei/v1/player?key=";
  parser->key = videoKey_;
  // Both tests are needed: the address check is called with loopback http permitted, and the
  // prefix test limits the flag to a base that is itself plain http. An https or empty base leaves
  // it false.
  parser->allowLoopbackHttp = YoutubeParser::PlayableAddress(videoBase_ + "/", true) &&
                              videoBase_.rfind("http://", 0) == 0;
  parser->SetEnabled(!videoBase_.empty());
  auto* manager = logic->AddComponent<VideoManager>();
  manager->videoPlayer = screen;
  manager->videoContainer = container;
  return manager;
}

// Expects the scene to be current already, as its name decides which buttons are added. The click
// handlers capture plain pointers to the panels, which works because buttons and panels all live
// under the same overlays node.
void MediaServices::BuildOverlays(engine::Engine& engine, engine::Node& overlays) {
  SharePanel* sheet = SharePanel::Build(&overlays);

  // The share popup: submit the story to the current challenge now, or later.
  engine::Node* popupRoot = ui::Box(&overlays, "SharePopup");
  ui::Backdrop(popupRoot, "Backdrop");
  engine::Node* face = ui::Panel(popupRoot, "Panel", {0.5f, 0.5f}, {720, 360});
  // The question over two lines in the upper half, the answers side by side below it.
  ui::Label(ui::Pinned(face, "Question", {0.5f, 1.0f}, {640, 170}, {0, -30}),
            "¿Querés mandar tu historia al desafío?", ui::TextRole::Heading);
  // Placed on the popup's root, above both answer buttons, so the pointer their handlers capture
  // lasts as long as they do.
  auto* popup = popupRoot->AddComponent<SharePopup>();
  popup->panel = popupRoot;
  ui::MakeButton(face, "Ok", ui::ButtonSpec().Text("¡Sí!").Toned(ui::Tone::Confirm).At({0.5f, 0.0f}, {-150, 50})
                                 .Sized({260, 80}).Sounds(ui::Sound::Ok))
      ->onClick.AddListener([popup] { popup->Ok(); });
  ui::MakeButton(face, "Later", ui::ButtonSpec().Text("Más tarde").Toned(ui::Tone::Neutral)
                                    .At({0.5f, 0.0f}, {150, 50}).Sized({260, 80}).Sounds(ui::Sound::Cancel))
      ->onClick.AddListener([popup] { popup->Later(); });

  UIExportVideo* exporter = UIExportVideo::Build(&overlays);
  exporter->assets = assets_;
  exporter->folder = Pictures();

  // Overlays are built with their scene, which is already the current one.
  const std::string scene = engine.Scenes().CurrentScene();
  if (scene == "Game") {
    engine::Node* flash = ui::Box(&overlays, "Flash");
    flash->AddComponent<engine::UIImage>()->color = engine::Color{1, 1, 1, 0.85f};
    // Hidden until it is needed, since an 85 % white sheet would otherwise cover the stage.
    flash->SetActive(false);
    ui::Button* button = ui::MakeButton(&overlays, "Photo", ui::ButtonSpec().Icon("icons/camera").Round()
                                                                .At({1.0f, 1.0f}, {-60, -150}).Sized({80, 80}));
    button->GetNode()->AddComponent<SoundSource>(device_)->clip = clips_.Get("shutter");
    auto* photo = button->GetNode()->AddComponent<UIPhoto>();
    photo->flash = flash;
    photo->folder = Pictures();
    photo->openShareSheet = [sheet](const platform::ShareRequest& request) { sheet->ShowBehindGate(request); };
    // The stage is looked up at the tap and not while building, so the overlay can be built before
    // the stage exists. Once found, its screenshot component is kept for later photos.
    button->onClick.AddListener([photo] {
      if (!photo->screenShot)
        if (Scenario* stage = Scenario::Instance()) photo->screenShot = stage->screenshot;
      photo->TakePhoto();
    });
    // Under every panel and popup of the overlays: their backdrops dim it and take its taps.
    button->GetNode()->SetAsFirstSibling();
    // Moved to the front after the button, so the final order is Flash, Photo, then the panels:
    // the flash is drawn beneath the button as well.
    flash->SetAsFirstSibling();
  } else if (scene == "Player") {
    ui::Button* button = ui::MakeButton(&overlays, "ExportVideoButton", ui::ButtonSpec().Text("Exportar video")
                                                                        .Toned(ui::Tone::Accent)
                                                                        .At({1.0f, 0.0f}, {-24, 40}).Sized({240, 72})
                                                                        .Sounds(ui::Sound::Open));
    button->onClick.AddListener([exporter] { exporter->Open(); });
    button->GetNode()->SetAsFirstSibling();  // under the export panel's backdrop
  }
}
