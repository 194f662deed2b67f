#include "playback/media_services.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "platform/log.h"
#include "playback/music_manager.h"
#include "playback/ui_sfx_manager.h"

namespace {

// Lets a device that nobody listens to drain in step with the app's clock.
class AudioPump : public engine::Component {
 public:
  explicit AudioPump(platform::AudioDevice* device) : device_(device) {}

 protected:
  void Update() override {
    if (device_) device_->Pump(GetEngine().DeltaTime());
  }

 private:
  platform::AudioDevice* device_;
};

}  // namespace

std::unique_ptr<MediaServices> MediaServices::Open(const std::filesystem::path& assets, bool headless) {
  std::string error;
  std::unique_ptr<platform::AudioDevice> device =
      headless ? platform::AudioDevice::OpenLoopback(48000, &error) : platform::AudioDevice::OpenOutputOrSilent(&error);
  if (device && headless) device->SetDrainOnPump(true);
  if (!device) platform::Log::Error("Sound: " + error + "; the app stays silent");
  auto media = std::make_unique<MediaServices>(assets, device.get());
  media->owned_ = std::move(device);
  return media;
}

MediaServices::MediaServices(const std::filesystem::path& assets, platform::AudioDevice* device)
    : device_(device), clips_(assets) {}

MediaServices::~MediaServices() = default;

void MediaServices::InstallManagers(engine::Node& appState) {
  engine::Engine& engine = appState.GetEngine();
  appState.AddComponent<AudioPump>(device_);

  engine::Node* musicNode = engine.CreateNode("Music", &appState);
  SoundSource* music = musicNode->AddComponent<SoundSource>(device_);
  music->loop = true;
  MusicManager* musicManager = musicNode->AddComponent<MusicManager>();
  musicManager->musicIntro = clips_.Get("music_intro");
  musicManager->musicIntro_gain = 0.35f;
  musicManager->musicInGame = clips_.Get("music_ingame");
  musicManager->musicInGame_gain = 0.3f;

  engine::Node* sfxNode = engine.CreateNode("UiSfx", &appState);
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
