// VideoManager: plays the selected challenge's video on the main menu's main panel, with the
// loading overlay until it is ready, and moves on to the challenge's stories when it ends.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"

namespace engine {
class Node;
}
class VideoScreen;
class YoutubeParser;

class VideoManager : public engine::Component {
 public:
  VideoScreen* videoPlayer = nullptr;      // configured
  YoutubeParser* youtubeParser = nullptr;  // taken from the same node when it starts
  engine::Node* videoContainer = nullptr;  // configured: hidden while the video is in error
  bool loadingVideo = false;

  // Where the selected challenge's video id comes from, and how its first page of stories is
  // asked for; unset, the challenge list's selected theme and the film store on the app state.
  std::function<std::string()> selectedVideoId;
  std::function<void()> loadThemeStories;

  void LoadAndPlay();
  void Pause();
  void OnVideoError(bool show);
  // The parser's OnDone.
  void Play(const std::string& url);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void EndReached();
  bool OnMainPanel() const;
  std::string SelectedVideoId() const;
  bool VideosEnabled() const;

  bool subscribed_ = false;
  int endHandler_ = 0;
};
