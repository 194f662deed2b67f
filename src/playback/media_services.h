// MediaServices: the app's sound device and shipped clips, and the managers of music and
// interface sounds it puts on the app state.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/audio.h"
#include "playback/sound_source.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine
class VideoManager;

class MediaServices {
 public:
  // Headless runs mix into OpenAL's loopback device (nothing reaches a speaker); windowed runs
  // use the default output, or play silently when there is none.
  static std::unique_ptr<MediaServices> Open(const std::filesystem::path& assets, bool headless);
  // With a device of the caller's (tests render what was played from it).
  MediaServices(const std::filesystem::path& assets, platform::AudioDevice* device);
  ~MediaServices();

  platform::AudioDevice* Audio() const { return device_; }
  SoundClips& Clips() { return clips_; }

  // MusicManager and UiSfxManager, each on a node of its own with its source, under `appState`.
  void InstallManagers(engine::Node& appState);

  // The video service's player endpoint ("" leaves the stream lookup off: the shipped clip
  // plays instead); plain http is allowed only to a loopback base (the local stand-in).
  void SetVideoService(std::string base, std::string key);
  // The main panel's challenge video under `parent`: the picture (`width` x `height` canvas
  // units, centred), the stream lookup and the VideoManager the main menu calls. With
  // `appClock` (runs on a manual clock) the video follows the app's clock, frame by frame.
  VideoManager* BuildChallengeVideo(engine::Node* parent, float width, float height, bool headless = false,
                                    bool appClock = false);

  // Under the scene's overlay canvas: the share panel, the share popup and the export panel,
  // hidden; in the film maker ("Game") also the photo button and its flash, in the player
  // ("Player") the "Exportar video" button. Screens may move those buttons where they like.
  void BuildOverlays(engine::Engine& engine, engine::Node& overlays);

  // Where photos and exported videos go: the user's Pictures folder, looked up once.
  const std::filesystem::path& Pictures();

 private:
  std::unique_ptr<platform::AudioDevice> owned_;
  platform::AudioDevice* device_ = nullptr;
  SoundClips clips_;
  std::filesystem::path assets_;
  std::filesystem::path pictures_;
  std::string videoBase_, videoKey_;
};
