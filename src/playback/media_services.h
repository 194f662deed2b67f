// MediaServices: the app's sound device and shipped clips, and the managers of music and
// interface sounds it puts on the app state.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/audio.h"
#include "playback/sound_source.h"

namespace engine {
class Node;
}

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

 private:
  std::unique_ptr<platform::AudioDevice> owned_;
  platform::AudioDevice* device_ = nullptr;
  SoundClips clips_;
};
